#!/usr/bin/python3
"""What a blind person hears: the demo under the Orca screen reader, in its default settings.

  orca_test.py PROGRAM              every scenario, in one run of Orca and the program
  orca_test.py --starts N PROGRAM   start the program N times; count the starts whose window
                                    title was spoken (prints "title spoken in K of N starts")
  orca_test.py --keep ...           keep the temporary folder (Orca's debug log)
  ORBEL_ORCA_MONITOR=1              also record the accessibility bus (dbus-monitor) there

Everything runs in a folder of its own: HOME, the XDG folders, a private X server (Xvfb) with a
window manager (openbox), a private session bus (dbus-run-session) on which the accessibility
bus is turned on the way a desktop does it (org.a11y.Status and the gsettings keys, written to
the test's own dconf database). Orca runs from an empty preferences folder with a debug file; each
"SPEECH OUTPUT: '...'" line there is a text Orca handed to the speech server (speech-dispatcher
with espeak-ng, whose sound goes to ALSA's null device: without it the speech server blocks after
a few utterances on a machine without a sound card).

A scenario sends keys as a person would (xdotool), then waits, with a generous deadline, until
Orca has said what it should; the control's state is read back over AT-SPI. The program is closed
with Alt+F4 (the window manager's close) and must exit with status 0.

Exits 77 (skipped) when Orca or a tool is missing or Orca cannot start, 1 on a failed check.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import xvfb_server

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "TOrbel Example"
INNER = "--inside-session"

# Runs /usr/bin/orca unchanged but with its debug file line-buffered, so that the log holds every
# line at once (and survives Orca being stopped).
ORCA_LINE_BUFFERED = """
import builtins, runpy, sys
_open = builtins.open
_debug = sys.argv[sys.argv.index('--debug-file') + 1]
def _line_buffered(f, mode='r', *args, **kwargs):
    if f == _debug and 'w' in mode:
        kwargs['buffering'] = 1
    return _open(f, mode, *args, **kwargs)
builtins.open = _line_buffered
sys.argv[0] = '/usr/bin/orca'
runpy.run_path('/usr/bin/orca', run_name='__main__')
"""

failures = []


def skip(why):
    print("SKIP:", why)
    sys.exit(SKIP)


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def wait_until(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        time.sleep(0.05)
    return condition()


# ---- the outer part: folders, X server, window manager, then the session bus -----------------

def outer(argv):
    for tool in ("orca", "speech-dispatcher", "Xvfb", "openbox", "xdotool", "xwininfo", "dbus-run-session",
                 "gsettings"):
        if not shutil.which(tool):
            skip("%s is not installed (scripts/install-deps.sh installs it)" % tool)
    if not os.path.isdir("/etc/speech-dispatcher") or not shutil.which("espeak-ng"):
        skip("speech-dispatcher's configuration or espeak-ng is missing")
    keep = "--keep" in argv
    work = tempfile.mkdtemp(prefix="orbel-orca-")
    for sub in ("home", "config", "data", "cache", "runtime", "prefs"):
        os.makedirs(os.path.join(work, sub))
    os.chmod(os.path.join(work, "runtime"), 0o700)
    # speech-dispatcher: the stock configuration, espeak-ng only, sound to ALSA's null device.
    shutil.copytree("/etc/speech-dispatcher", os.path.join(work, "config", "speech-dispatcher"))
    with open(os.path.join(work, "config", "speech-dispatcher", "speechd.conf"), "a") as f:
        f.write('\nAudioOutputMethod "alsa"\nAudioALSADevice "null"\n'
                'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\nDefaultModule espeak-ng\nTimeout 5\n')
    env = {k: v for k, v in os.environ.items()
           if k not in ("DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "GTK_A11Y", "NO_AT_BRIDGE",
                        "ORBEL_ACCESSIBILITY", "GSETTINGS_BACKEND", "SPEECHD_ADDRESS", "AT_SPI_BUS_ADDRESS")}
    env.update(HOME=os.path.join(work, "home"), XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_DATA_HOME=os.path.join(work, "data"), XDG_CACHE_HOME=os.path.join(work, "cache"),
               XDG_RUNTIME_DIR=os.path.join(work, "runtime"), ORBEL_TEST_WORK=work, LANG="C.UTF-8")
    xvfb = start_xvfb()
    env["DISPLAY"] = xvfb[1]
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    try:
        if not wait_until(lambda: "window id" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True).stdout, 30):
            skip("the window manager did not start")
        status = subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), INNER] + argv,
                                env=env).returncode
    finally:
        for proc in (wm, xvfb[0]):
            proc.terminate()
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        if keep:
            print("kept:", work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    return status


def start_xvfb():
    proc, display = xvfb_server.start()
    if not display:
        skip("Xvfb did not start")
    return proc, display


# ---- the inner part: inside the session bus --------------------------------------------------

class Orca:
    """Orca with its debug log; said_since() reads what it spoke after a mark."""

    def __init__(self, work):
        self.log = os.path.join(work, "orca-debug.log")
        self.out = open(os.path.join(work, "orca.out"), "w")
        self.proc = subprocess.Popen([sys.executable, "-c", ORCA_LINE_BUFFERED, "-u", os.path.join(work, "prefs"),
                                      "--debug-file", self.log], stdout=self.out, stderr=subprocess.STDOUT)

    def text(self):
        try:
            with open(self.log, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def mark(self):
        return len(self.text())

    def said_since(self, mark):
        return [m.group(1) for m in re.finditer(r"SPEECH OUTPUT: '(.*)'(?: voice=\S+)?\s*(?:\[?\{.*\}\]?|None)?\s*$",
                                                self.text()[mark:], re.MULTILINE)]

    def wait_said(self, mark, wanted, seconds=30):
        """Waits until each regular expression of wanted matches a line spoken after mark, in order."""
        def found():
            lines = self.said_since(mark)
            at = 0
            for pattern in wanted:
                while at < len(lines) and not re.search(pattern, lines[at]):
                    at += 1
                if at == len(lines):
                    return False
                at += 1
            return True
        wait_until(found, seconds)
        return found(), self.said_since(mark)

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.out.close()


def enable_accessibility():
    """What a desktop with a screen reader does: org.a11y.Status on, and the gsettings keys."""
    for _ in range(100):
        if subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                           "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0:
            break
        time.sleep(0.1)
    for prop in ("IsEnabled", "ScreenReaderEnabled"):
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                        "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:" + prop,
                        "variant:boolean:true"], capture_output=True)
    subprocess.run(["gsettings", "set", "org.gnome.desktop.a11y.applications", "screen-reader-enabled", "true"])
    subprocess.run(["gsettings", "set", "org.gnome.desktop.interface", "toolkit-accessibility", "true"])


def stop_speech_dispatcher(work):
    pid_file = os.path.join(work, "runtime", "speech-dispatcher", "pid", "speech-dispatcher.pid")
    try:
        with open(pid_file) as f:
            os.kill(int(f.read().strip()), signal.SIGTERM)
    except (OSError, ValueError):
        pass


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "100"] + list(names), check=True)


def window_shown():
    return subprocess.run(["xwininfo", "-name", TITLE], capture_output=True).returncode == 0


class Demo:
    def __init__(self, program):
        self.proc = subprocess.Popen([program], stderr=subprocess.PIPE, text=True)

    def close(self):
        """Alt+F4, the window manager's close, as a person closes the window: once the window
        is the active one, and again if the first press found another window active."""
        err = ""
        for _ in range(3):
            wid = subprocess.run(["xdotool", "search", "--name", TITLE], capture_output=True, text=True).stdout.split()
            if wid:
                subprocess.run(["xdotool", "windowactivate", "--sync", wid[0]], capture_output=True, timeout=30)
                wait_until(lambda: subprocess.run(["xdotool", "getactivewindow"], capture_output=True,
                                                  text=True).stdout.strip() == wid[0], 10)
            key("alt+F4")
            try:
                _, err = self.proc.communicate(timeout=15)
                break
            except subprocess.TimeoutExpired:
                continue
        if self.proc.poll() is None:
            self.proc.kill()
            _, err = self.proc.communicate()
        if err.strip():
            print("program's standard error:", err.strip())
        return self.proc.returncode


class Atspi:
    """The demo's controls as a client library sees them (to read a state back)."""

    def __init__(self):
        try:
            import pyatspi
        except ImportError:
            self.pyatspi = None
            return
        self.pyatspi = pyatspi

    def find(self, name):
        if not self.pyatspi:
            return None
        desktop = self.pyatspi.Registry.getDesktop(0)

        def walk(acc, depth=0):
            if acc is None or depth > 8:
                return None
            if acc.name == name and acc.getRole() != self.pyatspi.ROLE_APPLICATION:
                return acc
            for i in range(acc.childCount):
                hit = walk(acc.getChildAtIndex(i), depth + 1)
                if hit is not None:
                    return hit
            return None

        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "orbel-demo":
                return walk(app)
        return None

    def checked(self, name):
        acc = self.find(name)
        if acc is None:
            return None
        acc.clear_cache()
        return acc.getState().contains(self.pyatspi.STATE_CHECKED)


def start_orca(work):
    enable_accessibility()
    if os.environ.get("ORBEL_ORCA_MONITOR"):
        address = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                                  "/org/a11y/bus", "org.a11y.Bus.GetAddress"], capture_output=True, text=True).stdout
        subprocess.Popen(["dbus-monitor", "--address", address.strip()],
                         stdout=open(os.path.join(work, "monitor.log"), "w"), stderr=subprocess.STDOUT)
    orca = Orca(work)
    ok, _ = orca.wait_said(0, [r"Screen reader on"], 90)
    if not ok:
        print(orca.text()[-3000:])
        orca.stop()
        stop_speech_dispatcher(work)
        skip("Orca did not start (it said nothing within 90 s)")
    return orca


def start_demo(orca, program):
    mark = orca.mark()
    demo = Demo(program)
    shown = wait_until(window_shown, 30)
    return demo, mark, shown


def scenarios(work, program):
    orca = start_orca(work)
    atspi = Atspi()
    try:
        demo, mark, shown = start_demo(orca, program)
        if not check(shown, "the window shows"):
            return
        # Start: the window's title, as if it had just become active.
        ok, said = orca.wait_said(mark, [re.escape(TITLE)])
        check(ok, "start: the title is spoken: %s" % said)

        # Tab: echoed as a key, then the focused box.
        mark = orca.mark()
        key("Tab")
        ok, said = orca.wait_said(mark, [r"(?i)^tab\b", r"OrbelBox1 check box not checked"])
        check(ok, "Tab: echoed, and OrbelBox1 is spoken: %s" % said)

        # Space checks the box; the change is spoken.
        mark = orca.mark()
        key("space")
        ok, said = orca.wait_said(mark, [r"^checked"])
        check(ok, "Space: 'checked' is spoken: %s" % said)
        check(atspi.checked("OrbelBox1") is not False, "Space: OrbelBox1 is checked")

        # Where am I (KP_Enter) speaks the focused control and does not toggle it.
        mark = orca.mark()
        key("KP_Enter")
        ok, said = orca.wait_said(mark, [r"OrbelBox1"])
        check(ok, "where am I: OrbelBox1 is spoken: %s" % said)
        time.sleep(1)  # time for a wrongly delivered key to act, if it was delivered
        check(atspi.checked("OrbelBox1") is not False, "where am I: OrbelBox1 is still checked")
        check(not any(s.startswith("not checked") for s in orca.said_since(mark)),
              "where am I: no toggle is spoken: %s" % orca.said_since(mark))

        # Title (Insert+KP_Enter).
        mark = orca.mark()
        key("Insert+KP_Enter")
        ok, said = orca.wait_said(mark, [re.escape(TITLE)])
        check(ok, "title: Insert+KP_Enter speaks the title: %s" % said)

        # Tab into the group: the group's name, then the radio button.
        mark = orca.mark()
        key("Tab", "Tab", "Tab")
        ok, said = orca.wait_said(mark, [r"OrbelBox4"])
        check(ok, "Tab on to OrbelBox4: %s" % said)
        mark = orca.mark()
        key("Tab")
        ok, said = orca.wait_said(mark, [r"RadioGroup", r"OrbelRadioBox\d"])
        check(ok, "Tab into the group: the group's name, then a radio button: %s" % said)

        # Arrows in the group: each radio button is spoken; where am I on each says the group,
        # the radio button, its state and its place, counted from the top.
        for name, place in (("OrbelRadioBox2", "2 of 3"), ("OrbelRadioBox1", "1 of 3")):
            for _ in range(4):
                mark = orca.mark()
                key("Up")
                ok, said = orca.wait_said(mark, [r"OrbelRadioBox\d"])
                if not ok or any(name in line for line in said):
                    break
            check(ok and any(name in line for line in said), "Up in the group reaches %s: %s" % (name, said))
            mark = orca.mark()
            key("KP_Enter")
            ok, said = orca.wait_said(mark, [r"RadioGroup", name, r"(?i)selected|checked", re.escape(place)])
            check(ok, "where am I on %s: RadioGroup, the radio button, its state, %s: %s" % (name, place, said))

        status = demo.close()
        check(status == 0, "closed with Alt+F4, the program exits with status 0 (%s)" % status)
    finally:
        orca.stop()
        stop_speech_dispatcher(work)


def starts(work, program, count):
    """Starts the program count times; counts the starts whose title (and focus) Orca spoke."""
    orca = start_orca(work)
    spoken = 0
    try:
        for i in range(count):
            demo, mark, shown = start_demo(orca, program)
            ok, said = orca.wait_said(mark, [re.escape(TITLE)], 20) if shown else (False, [])
            spoken += ok
            print("start %d: %s" % (i + 1, said), flush=True)
            status = demo.close()
            check(status == 0, "start %d: closed with Alt+F4, exit status 0 (%s)" % (i + 1, status))
            wait_until(lambda: not window_shown(), 10)
    finally:
        orca.stop()
        stop_speech_dispatcher(work)
    print("title spoken in %d of %d starts" % (spoken, count))
    check(spoken == count, "the title is spoken at every start")


def inner(argv):
    work = os.environ["ORBEL_TEST_WORK"]
    args = [a for a in argv if a != "--keep"]
    if args[0] == "--starts":
        starts(work, args[2], int(args[1]))
    else:
        scenarios(work, args[0])
    print("%d failed" % len(failures))
    return 1 if failures else 0


def main():
    argv = sys.argv[1:]
    if argv and argv[0] == INNER:
        return inner(argv[1:])
    args = [a for a in argv if a != "--keep"]
    if not (len(args) == 1 or (len(args) == 3 and args[0] == "--starts" and args[1].isdigit())):
        print(__doc__)
        return 2
    return outer(argv)


if __name__ == "__main__":
    sys.exit(main())
