#!/usr/bin/python3
"""A private headless Wayland desktop for tests: sway on its own runtime folder and socket,
a virtual pointer and keyboard (orbel-wl-input), screenshots (grim) and the window tree
(swaymsg). Every process it starts is ended by its PID, and a watchdog ends them all when a run
goes on too long.

As a module:

    with Desktop(input_helper="build/tests/wayland/orbel-wl-input", scale=2) as desk:
        app = desk.spawn(["build/app/orbel-demo"])
        win = desk.wait_window(app_id="orbel-demo")
        desk.click(win, 20, 30)                 # window-relative logical pixels
        desk.key("Tab")
        picture = desk.shot(win)                # the window's content, in device pixels
        desk.close(win)                         # as the compositor's close does
        assert app.wait(30) == 0

As a program, it runs one command on such a desktop and gives back its status:

    wlharness.py --input-helper PATH [--scale S] [--size WxH] -- COMMAND ARGS...

The command gets WAYLAND_DISPLAY, SWAYSOCK and ORBEL_WL_INPUT (a FIFO that takes the input
helper's commands), and no DISPLAY. sway refuses to run as root: as root it runs as nobody.
Status 77 means the compositor cannot start here (not installed, or it would not come up).
"""
import json
import os
import queue
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

SKIP = 77


class Unavailable(Exception):
    """The compositor cannot run on this machine."""


class Failure(Exception):
    """What a test saw differs from what it expects."""


def wait_for(condition, timeout, what, interval=0.05):
    """Calls condition until it returns something true and returns that; raises after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError("waited %.0f s for %s" % (timeout, what))
        time.sleep(interval)


class Lines:
    """A program's standard output, line by line, read on a thread of its own."""

    def __init__(self, stream):
        self.queue = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self.queue.put(line.rstrip("\n"))
        self.queue.put(None)

    def next(self, timeout):
        """The next line; Failure when none comes within timeout seconds or the program ended."""
        try:
            line = self.queue.get(timeout=max(timeout, 0.01))
        except queue.Empty:
            raise Failure("no line within %d s; lines so far: %s" % (timeout, self.seen[-12:]))
        if line is None:
            raise Failure("the program ended; lines so far: %s" % self.seen[-12:])
        self.seen.append(line)
        return line

    def until(self, last, timeout):
        """The lines up to and including `last`."""
        got = []
        while not got or got[-1] != last:
            got.append(self.next(timeout))
        return got

    def expect(self, pattern, timeout):
        """The match of the next line that matches pattern (lines before it are passed over)."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self.next(deadline - time.monotonic())
            except Failure as e:
                raise Failure("no line matching %r: %s" % (pattern, e))
            found = re.fullmatch(pattern, line)
            if found:
                return found


# ---- pictures -----------------------------------------------------------------------------


class Picture:
    """Pixels as RGB bytes, rows top first."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, bytes(rgb)

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def crop(self, x, y, w, h):
        rows = [self.rgb[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3] for r in range(h)]
        return Picture(w, h, b"".join(rows))

    def first_difference(self, other):
        """None when equal; else a text naming the size or the first pixel that differs."""
        if (self.width, self.height) != (other.width, other.height):
            return "size %dx%d, expected %dx%d" % (self.width, self.height, other.width, other.height)
        if self.rgb == other.rgb:
            return None
        for i in range(0, len(self.rgb), 3):
            if self.rgb[i:i + 3] != other.rgb[i:i + 3]:
                p = i // 3
                return "pixel (%d, %d) is %s, expected %s" % (p % self.width, p // self.width,
                                                               tuple(self.rgb[i:i + 3]), tuple(other.rgb[i:i + 3]))
        return None

    def write_ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height) + self.rgb)


def read_ppm(data):
    """A binary PPM (P6, 8 bits) as a Picture."""
    fields, pos = [], 2
    if data[:2] != b"P6":
        raise ValueError("not a binary PPM")
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(int(data[pos:end]))
        pos = end
    width, height, maximum = fields
    if maximum != 255:
        raise ValueError("a PPM of more than 8 bits")
    pos += 1
    return Picture(width, height, data[pos:pos + width * height * 3])


def read_png(path):
    """An 8-bit RGB or RGBA PNG (not interlaced) as a Picture, alpha dropped."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG" % path)
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("%s: only 8-bit RGB or RGBA PNGs are read" % path)
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    previous = bytearray(stride)
    out = bytearray()
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        if channels == 3:
            out += line
        else:
            for x in range(width):
                out += line[x * 4:x * 4 + 3]
    return Picture(width, height, out)


# ---- the desktop --------------------------------------------------------------------------


class Window:
    """A window as sway's tree shows it: content rectangle in logical layout pixels."""

    def __init__(self, node):
        self.app_id = node.get("app_id")
        self.title = node.get("name")
        self.pid = node.get("pid")
        self.con_id = node.get("id")
        self.focused = node.get("focused", False)
        r, w = node["rect"], node["window_rect"]
        self.x, self.y = r["x"] + w["x"], r["y"] + w["y"]
        self.width, self.height = w["width"], w["height"]
        self.floating = node.get("type") == "floating_con"

    def __repr__(self):
        return "Window(%r, %r, %d,%d %dx%d%s)" % (self.app_id, self.title, self.x, self.y, self.width,
                                                  self.height, " focused" if self.focused else "")


class Desktop:
    def __init__(self, input_helper, size=(800, 600), scale=1, limit=240, background="#3a6ea5"):
        self.input_helper = input_helper
        self.size, self.scale, self.limit, self.background = size, scale, limit, background
        self.work = None
        self.processes = []          # (name, Popen), ended last first
        self.watchdog = None
        self.expired = False
        self.input = None

    # ---- start and stop

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        sway = shutil.which("sway")
        if not sway or not shutil.which("swaymsg") or not shutil.which("grim"):
            raise Unavailable("sway, swaymsg or grim is not installed")
        self.watchdog = threading.Timer(self.limit, self._expire)
        self.watchdog.daemon = True
        self.watchdog.start()
        self.work = tempfile.mkdtemp(prefix="orbel-wl-")
        os.chmod(self.work, 0o755)
        self.runtime = os.path.join(self.work, "compositor")      # sway's own
        self.client_runtime = os.path.join(self.work, "client")   # the clients'
        os.mkdir(self.runtime, 0o700)
        os.mkdir(self.client_runtime, 0o700)
        config = os.path.join(self.work, "sway.cfg")
        width, height = self.size
        with open(config, "w") as f:
            f.write("xwayland disable\n"
                    "output HEADLESS-1 mode %dx%d position 0 0 scale %s bg %s solid_color\n"
                    "default_border normal 1\n"
                    "default_floating_border normal 1\n"
                    "focus_follows_mouse no\n"
                    "seat * hide_cursor 0\n"
                    "for_window [shell=\"xdg_shell\"] floating enable\n" % (width, height, self.scale, self.background))
        os.chmod(config, 0o644)
        as_user = {}
        if os.geteuid() == 0:
            # sway drops privileges it was given and refuses to run as root: it runs as nobody.
            os.chown(self.runtime, 65534, 65534)
            as_user = dict(user=65534, group=65534, extra_groups=[])
        env = {"PATH": "/usr/bin:/bin", "HOME": self.runtime, "XDG_RUNTIME_DIR": self.runtime,
               "XDG_CACHE_HOME": os.path.join(self.runtime, "cache"), "WLR_BACKENDS": "headless",
               "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
        self.compositor_log = open(os.path.join(self.work, "compositor.log"), "wb")
        try:
            sway_process = subprocess.Popen([sway, "-c", config], env=env, stdin=subprocess.DEVNULL,
                                            stdout=self.compositor_log, stderr=subprocess.STDOUT, **as_user)
        except OSError as e:
            raise Unavailable("sway would not start: %s" % e)
        self.processes.append(("sway", sway_process))

        def up():
            if sway_process.poll() is not None:
                raise Unavailable("sway ended at start (status %s): %s" % (sway_process.returncode, self.compositor_tail()))
            names = os.listdir(self.runtime)
            sockets = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            if not sockets or not ipc:
                return None
            self.socket = os.path.join(self.runtime, sockets[0])
            self.ipc = os.path.join(self.runtime, ipc[0])
            return subprocess.run(["swaymsg", "-s", self.ipc, "-t", "get_outputs"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL).returncode == 0
        try:
            wait_for(up, 60, "sway to answer")
        except TimeoutError:
            raise Unavailable("sway did not come up: %s" % self.compositor_tail())
        self._start_input()

    def compositor_tail(self):
        self.compositor_log.flush()
        with open(self.compositor_log.name, "rb") as f:
            return f.read()[-2000:].decode(errors="replace")

    def _start_input(self):
        self.input = subprocess.Popen([self.input_helper], env=self.client_env(), stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, bufsize=1)
        self.processes.append(("orbel-wl-input", self.input))
        line = self._read_line(self.input.stdout, 30)
        if line != "ready":
            raise RuntimeError("the input helper did not start: %r %s" % (line, self.input.stderr.read()))
        self.send("extent %d %d" % self.layout_size())
        self.park()

    def stop(self):
        if self.watchdog:
            self.watchdog.cancel()
        for name, p in reversed(self.processes):
            self._end(p)
        self.processes = []
        if self.work:
            shutil.rmtree(self.work, ignore_errors=True)
            self.work = None

    @staticmethod
    def _end(p, grace=10):
        if p.poll() is not None:
            return
        try:
            p.terminate()
            p.wait(grace)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()

    def _expire(self):
        self.expired = True
        sys.stderr.write("wlharness: time limit of %d s reached: ending every process\n" % self.limit)
        for name, p in reversed(self.processes):
            if p.poll() is None:
                p.kill()

    # ---- clients

    def client_env(self, extra=None):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK")}
        env.update(WAYLAND_DISPLAY=self.socket, XDG_RUNTIME_DIR=self.client_runtime, SWAYSOCK=self.ipc)
        env.update(extra or {})
        return env

    def spawn(self, argv, env=None, **kwargs):
        """Starts a client (ended by its PID when the desktop stops, if it still runs)."""
        p = subprocess.Popen(argv, env=self.client_env(env), stdin=subprocess.DEVNULL, **kwargs)
        self.processes.append((os.path.basename(argv[0]), p))
        return p

    # ---- the tree

    def swaymsg(self, *args):
        return subprocess.run(["swaymsg", "-s", self.ipc] + list(args), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=30)

    def tree(self):
        return json.loads(self.swaymsg("-r", "-t", "get_tree").stdout)

    def windows(self):
        found = []

        def walk(node, floating=False):
            if node.get("pid") and node.get("type") in ("con", "floating_con"):
                found.append(Window(node))
            for child in node.get("nodes", []):
                walk(child)
            for child in node.get("floating_nodes", []):
                walk(child, True)
        walk(self.tree())
        return found

    def wait_window(self, app_id=None, title=None, timeout=60, where=None):
        """The first window with that app id and title (and where(window) true) once it is mapped."""
        def find():
            for w in self.windows():
                if (app_id is None or w.app_id == app_id) and (title is None or w.title == title) and \
                        (where is None or where(w)):
                    return w
            return None
        return wait_for(find, timeout, "a window app_id=%r title=%r" % (app_id, title), 0.1)

    def refresh(self, window):
        """The window as the tree shows it now (a compositor may move it), or as it was if gone."""
        return next((w for w in self.windows() if w.con_id == window.con_id), window)

    def focused(self):
        return next((w for w in self.windows() if w.focused), None)

    def layout_size(self):
        outputs = [o for o in json.loads(self.swaymsg("-r", "-t", "get_outputs").stdout) if o.get("active")]
        return (max(o["rect"]["x"] + o["rect"]["width"] for o in outputs),
                max(o["rect"]["y"] + o["rect"]["height"] for o in outputs))

    def set_scale(self, scale):
        self.swaymsg("output", "HEADLESS-1", "scale", str(scale))
        self.scale = scale
        self.send("extent %d %d" % self.layout_size())

    def close(self, window=None):
        """Closes a window (else the focused one) as the compositor's own close does: the client
        gets xdg_toplevel.close."""
        result = self.swaymsg(*(["[con_id=%d]" % window.con_id] if window else []), "kill")
        if result.returncode != 0:
            raise RuntimeError("swaymsg kill: %s" % result.stderr)

    # ---- input

    @staticmethod
    def _read_line(stream, timeout):
        ready, _, _ = select.select([stream], [], [], timeout)
        return stream.readline().strip() if ready else None

    def send(self, command):
        self.input.stdin.write(command + "\n")
        self.input.stdin.flush()
        answer = self._read_line(self.input.stdout, 30)
        if answer != "ok":
            raise RuntimeError("input %r: %r" % (command, answer))

    def move(self, window, x, y):
        window = self.refresh(window)
        self.send("move %s %s" % (window.x + x, window.y + y))

    def click(self, window, x, y, button="left"):
        self.move(window, x, y)
        self.send("click " + button)

    def park(self):
        """The pointer to the layout's bottom-right corner, where no test window lies."""
        w, h = self.layout_size()
        self.send("move %d %d" % (w - 1, h - 1))

    def key(self, combo):
        self.send("key " + combo)

    # ---- pictures

    def shot(self, window=None, refresh=True):
        """The output, or a window's content, as the screen shows it (device pixels); the
        window's place is read anew unless refresh is false (shots in quick succession)."""
        argv = ["grim", "-t", "ppm"]
        if window:
            window = self.refresh(window) if refresh else window
            argv += ["-g", "%d,%d %dx%d" % (window.x, window.y, window.width, window.height)]
        argv.append("-")
        result = subprocess.run(argv, env=self.client_env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=60)
        if result.returncode != 0:
            raise RuntimeError("grim: %s" % result.stderr.decode(errors="replace"))
        return read_ppm(result.stdout)


def main(argv):
    import argparse
    parser = argparse.ArgumentParser(description="Runs a command on a private headless Wayland desktop.")
    parser.add_argument("--input-helper", required=True)
    parser.add_argument("--scale", default="1")
    parser.add_argument("--size", default="800x600")
    parser.add_argument("--limit", type=int, default=600, help="seconds before everything is ended")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args(argv)
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command")
    width, height = (int(v) for v in args.size.split("x"))
    try:
        with Desktop(args.input_helper, (width, height), args.scale, args.limit) as desk:
            fifo = os.path.join(desk.work, "input")
            os.mkfifo(fifo)
            stop = threading.Event()

            def relay():
                # Commands written to the FIFO go to the input helper, one line each.
                while not stop.is_set():
                    with open(fifo) as f:
                        for line in f:
                            if line.strip():
                                try:
                                    desk.send(line.strip())
                                except RuntimeError as e:
                                    sys.stderr.write("wlharness: %s\n" % e)
            threading.Thread(target=relay, daemon=True).start()
            p = desk.spawn(command, env={"ORBEL_WL_INPUT": fifo})
            status = p.wait()
            stop.set()
            return status if status >= 0 else 128 - status
    except Unavailable as e:
        sys.stderr.write("wlharness: %s\n" % e)
        return SKIP


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
