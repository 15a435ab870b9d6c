#!/usr/bin/python3
"""The programs natively on Wayland, each group of checks on a private headless sway of its own
(wlharness.py), driven by a virtual pointer and keyboard and seen through screenshots:

  probe, probe-scale2   the backend alone (orbel-wl-probe): the shadow popup is translucent over
                        the window and beyond its edge and lets clicks through, the hint is shown,
                        keys and buttons arrive as the layer's events, a held key repeats, the
                        compositor's scale reaches the program, closing ends it with status 0
  demo-scale1/2         the demo's window equals the headless snapshot, pixel for pixel
  demo-click            a click toggles a box and starts its shadow; a second click goes through it
  demo-keys             Tab, Shift+Tab and the arrows move the focus; Space toggles; Ctrl+Plus
                        zooms the window
  demo-hover            the pointer over a box fades in the hover look, and out when it leaves
  viewer                the form viewer follows its file
  choice                ORBEL_BACKEND and WAYLAND_DISPLAY choose the backend

Every program is closed as a person closes it (the compositor's close) and must end with
status 0. Exit status: 0 passed, 1 failed, 77 sway cannot run here."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wlharness import SKIP, Desktop, Failure, Lines, Unavailable, read_png, wait_for  # noqa: E402

WAIT = 60   # seconds for anything that should happen at once on an idle machine


def check(condition, message):
    if not condition:
        raise Failure(message)


def ends_cleanly(desk, process, window):
    """Closes window as the compositor's close does and checks the program ends with status 0."""
    desk.close(window)
    try:
        status = process.wait(WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end within %d s of its window's close" % WAIT)
    check(status == 0, "the program ended with status %s" % status)


def near(colour, want, tolerance=2):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, want))


# ---- the backend alone ----------------------------------------------------------------------

BACKGROUND = (0x3a, 0x6e, 0xa5)


def over(beneath, alpha=128, red=255):
    """Pure red at alpha over beneath, as a compositor blends premultiplied pixels."""
    r = red * alpha // 255
    return tuple(min(255, round(c * (255 - alpha) / 255) + (r if i == 0 else 0)) for i, c in enumerate(beneath))


def probe(args, scale):
    with Desktop(args.input_helper, scale=scale) as desk:
        p = desk.spawn([args.probe], stdout=subprocess.PIPE, text=True)
        out = Lines(p.stdout)
        ready = out.expect(r"ready (\d+) (\d+)", WAIT)
        check((int(ready[1]), int(ready[2])) == (200 * scale, 100 * scale),
              "the probe drew %sx%s at scale %s" % (ready[1], ready[2], scale))
        win = desk.wait_window(app_id="orbel-wl-probe")
        check(win.title == "Wayland probe", "title %r" % win.title)
        check((win.width, win.height) == (200, 100), "logical size %dx%d, expected 200x100" % (win.width, win.height))
        check(win.floating, "a fixed-size window should float (minimum = maximum size)")

        # Logical points of the window: colour wanted there.
        wanted = [
            ((40, 20), (0, 0, 0)), ((160, 90), (255, 255, 255)),   # the window alone
            ((90, 50), over((0, 0, 0))), ((150, 50), over((255, 255, 255))),  # the shadow over it
            ((225, 50), over(BACKGROUND)),                          # beyond its right edge
            ((50, 70), (0, 255, 0)),                                # the hint
        ]

        def shows():
            picture = desk.shot()
            return all(near(picture.at((win.x + x) * scale, (win.y + y) * scale), want) for (x, y), want in wanted)
        try:
            wait_for(shows, WAIT, "the window with its popups")
        except TimeoutError:
            picture = desk.shot()
            raise Failure("; ".join("(%d, %d) is %s, expected %s" % (x, y, picture.at((win.x + x) * scale, (win.y + y) * scale), want)
                                    for (x, y), want in wanted))

        # A click over the shadow reaches the window beneath, in device pixels.
        desk.click(win, 150, 50)
        out.expect(r"down %d %d left 8" % (150 * scale, 50 * scale), WAIT)
        out.expect(r"up %d %d left 0" % (150 * scale, 50 * scale), WAIT)
        desk.click(win, 10, 10, "right")
        out.expect(r"down %d %d right 16" % (10 * scale, 10 * scale), WAIT)

        # Keys: the virtual key, the shift state after the event, the keysym and the text.
        for combo, lines in [
            ("a", [r"key down 65 0 0 97 'a'", r"key up 65 0 0 97 'a'"]),
            ("shift+a", [r"key down 16 1 0 65505 ''", r"key down 65 1 0 65 'A'", r"key up 65 1 0 65 'A'",
                         r"key up 16 0 0 65505 ''"]),
            ("shift+Tab", [r"key down 16 1 0 65505 ''", r"key down 9 1 0 65056 ''"]),
            ("Right", [r"key down 39 0 0 65363 ''"]),
            ("space", [r"key down 32 0 0 32 ' '", r"key up 32 0 0 32 ' '"]),
        ]:
            desk.key(combo)
            for line in lines:
                out.expect(line, WAIT)

        # A held key repeats at the compositor's pace, and stops with its release.
        desk.send("press z")
        out.expect(r"key down 90 0 0 122 'z'", WAIT)
        out.expect(r"key down 90 0 1 122 'z'", WAIT)
        desk.send("release z")
        out.expect(r"key up 90 0 0 122 'z'", WAIT)

        # The output's scale changes under the program: it hears of it.
        if scale == 1:
            desk.set_scale(2)
            out.expect(r"scale 2", WAIT)

        ends_cleanly(desk, p, win)
        out.expect(r"close", WAIT)


# ---- the demo -------------------------------------------------------------------------------

BOX = 14
BOXES = [("OrbelBox1", 18, 9), ("OrbelBox2", 18, 29), ("OrbelBox3", 18, 49), ("OrbelBox4", 18, 69),
         ("OrbelBox5", 18, 90), ("OrbelRadioBox1", 149, 32), ("OrbelRadioBox2", 149, 50), ("OrbelRadioBox3", 149, 68)]
BOX1, BOX2, BOX3, BOX4, BOX5, RADIO1, RADIO2, RADIO3 = range(8)
NORMAL, HOVER, DOWN, DISABLED, NONE = range(5)
LOOKS = ["normal", "hover", "down", "disabled", "none"]
# The outer and inner frame colours of each look.
STYLES = [((175, 206, 224), (241, 247, 250)), ((102, 159, 193), (241, 247, 250)),
          ((82, 137, 167), (165, 199, 207)), ((209, 209, 209), (242, 242, 242))]


def view_of(picture, box):
    """(look, marked) of a box in a window picture at scale 1: the look whose frame rings it
    shows, and whether its vertical-gradient fill holds a mark (pixels differing from their row's
    colour, read at the fill's first column, which no glyph touches)."""
    _, bx, by = BOXES[box]

    def ring(inset, colour):
        lo, hi = inset, BOX - 1 - inset
        return all(picture.at(bx + x, by + y) == colour for i in range(lo, hi + 1)
                   for x, y in ((i, lo), (i, hi), (lo, i), (hi, i)))
    look = next((n for n, (outer, inner) in enumerate(STYLES) if ring(0, outer) and ring(1, inner)), NONE)
    marks = sum(1 for y in range(2, 12) for x in range(2, 12) if picture.at(bx + x, by + y) != picture.at(bx + 2, by + y))
    return look, marks >= 8


def scene(checked, focus=None):
    """Every box's (look, marked): box 5 disabled, `focus` (if any) in the hover look."""
    return [(DISABLED if b == BOX5 else HOVER if b == focus else NORMAL, b in checked) for b in range(8)]


START = scene({BOX2, BOX4, RADIO2})


def keep(picture, name):
    """Writes a picture a failure is about where the test's output goes, and says where."""
    folder = os.environ.get("ORBEL_TEST_OUT") or tempfile.gettempdir()
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    picture.write_ppm(path)
    return path


def expect_scene(desk, win, want, timeout=WAIT):
    last, pictures = [], []

    def shows():
        pictures[:] = [desk.shot(win)]
        last[:] = [view_of(pictures[0], b) for b in range(8)]
        return last == want
    try:
        wait_for(shows, timeout, "the boxes to show a scene")
    except TimeoutError:
        print("the window: %s" % keep(pictures[0], "wayland-scene.ppm"))
        raise Failure("; ".join("%s: %s%s, expected %s%s" % (BOXES[b][0], LOOKS[last[b][0]], " marked" * last[b][1],
                                                            LOOKS[want[b][0]], " marked" * want[b][1])
                                for b in range(8) if last[b] != want[b]))


def start_demo(desk, args, env=None):
    p = desk.spawn([args.demo], env=env)
    win = desk.wait_window(app_id="orbel-demo")
    check(win.title == "TOrbel Example", "title %r" % win.title)
    return p, win


def demo_snapshot(args, scale):
    with tempfile.TemporaryDirectory() as folder:
        png = os.path.join(folder, "expected.png")
        subprocess.run([args.snapshot, "--scale", str(scale), "--out", png], check=True, timeout=WAIT)
        expected = read_png(png)
        with Desktop(args.input_helper, scale=scale) as desk:
            p, win = start_demo(desk, args)
            check((win.width * scale, win.height * scale) == (expected.width, expected.height),
                  "logical size %dx%d at scale %s for a %dx%d picture" % (win.width, win.height, scale,
                                                                          expected.width, expected.height))
            last = []

            def same():
                last[:] = [desk.shot(win).first_difference(expected)]
                return last[0] is None
            try:
                wait_for(same, WAIT, "the window to equal the snapshot")
            except TimeoutError:
                print("the window: %s" % keep(desk.shot(win), "wayland-demo-%s.ppm" % scale))
                raise Failure("the window differs from the snapshot at scale %s: %s" % (scale, last[0]))
            ends_cleanly(desk, p, win)


def centre(box):
    _, x, y = BOXES[box]
    return x + BOX // 2, y + BOX // 2


def beside(box):
    """A point of the box's control right of its caption: the pointer drawn there (screenshots
    show it) covers no box."""
    _, x, y = BOXES[box]
    return x + 94, y + 2


def shadow_seen(desk, win, box, timeout=3):
    """Whether a shadow shows beside the box within timeout: pixels of the form's face left of
    the box, which the growing shadow covers, changed."""
    _, bx, by = BOXES[box]
    win = desk.refresh(win)

    def covered():
        picture = desk.shot(win, refresh=False)
        return any(picture.at(x, y) != (240, 240, 240) for x in range(bx - 2, bx) for y in range(by + 2, by + BOX - 2))
    try:
        return wait_for(covered, timeout, "a shadow", 0.001)
    except TimeoutError:
        return False


def demo_click(args):
    with Desktop(args.input_helper) as desk:
        p, win = start_demo(desk, args)
        expect_scene(desk, win, START)
        checked = {BOX2, BOX4, RADIO2}
        # A click toggles the box and starts its shadow (a busy machine may hide a short one
        # from the screenshots: then it is clicked again).
        for attempt in range(6):
            desk.click(win, *centre(BOX1))
            checked ^= {BOX1}
            if shadow_seen(desk, win, BOX1):
                break
        else:
            raise Failure("no shadow was seen after six clicks")
        # A second click while the shadow covers the box goes through it to the box.
        desk.send("click left")
        checked ^= {BOX1}
        desk.move(win, *beside(BOX1))
        expect_scene(desk, win, scene(checked, BOX1))
        # A radio button clears its sibling.
        desk.click(win, *centre(RADIO1))
        desk.move(win, *beside(RADIO1))
        expect_scene(desk, win, scene(checked - {RADIO2} | {RADIO1}, RADIO1))
        ends_cleanly(desk, p, win)


def demo_keys(args):
    with Desktop(args.input_helper) as desk:
        p, win = start_demo(desk, args)
        expect_scene(desk, win, START)
        checked = {BOX2, BOX4, RADIO2}
        # Box 5 is disabled and skipped; the radio buttons are in tab order bottom first.
        for key, focus in [("Tab", BOX1), ("Down", BOX2), ("Right", BOX3), ("Up", BOX2), ("Left", BOX1),
                           ("shift+Tab", RADIO1), ("Tab", BOX1), ("Tab", BOX2), ("Tab", BOX3), ("Tab", BOX4),
                           ("Tab", RADIO3)]:
            desk.key(key)
            expect_scene(desk, win, scene(checked, focus))
            desk.key("space")
            if focus in (RADIO1, RADIO2, RADIO3):
                checked = checked - {RADIO1, RADIO2, RADIO3} | {focus}
            else:
                checked ^= {focus}
            expect_scene(desk, win, scene(checked, focus))
        # Ctrl+Plus zooms by a quarter: the window grows on the screen; Ctrl+0 goes back.
        for key, size in [("ctrl+plus", (365, 158)), ("ctrl+0", (292, 126))]:
            desk.key(key)
            desk.wait_window(app_id="orbel-demo", where=lambda w, s=size: (w.width, w.height) == s)
        ends_cleanly(desk, p, win)


def demo_hover(args):
    with Desktop(args.input_helper) as desk:
        p, win = start_demo(desk, args)
        expect_scene(desk, win, START)
        desk.move(win, *beside(BOX3))
        expect_scene(desk, win, scene({BOX2, BOX4, RADIO2}, BOX3))
        desk.park()
        expect_scene(desk, win, START)
        ends_cleanly(desk, p, win)


# ---- the viewer -----------------------------------------------------------------------------

def form(title, width, height, rgb):
    r, g, b = rgb
    return ("object ViewForm: TForm\n  Caption = '%s'\n  ClientWidth = %d\n  ClientHeight = %d\n  Color = %d\nend\n"
            % (title, width, height, b << 16 | g << 8 | r))


def viewer(args):
    with tempfile.TemporaryDirectory() as folder, Desktop(args.input_helper) as desk:
        path = os.path.join(folder, "view.dfm")
        looks = [("First form", 200, 100, (200, 30, 30)), ("Second form", 240, 130, (30, 160, 40))]
        with open(path, "w") as f:
            f.write(form(*looks[0]))
        p = desk.spawn([args.viewer, path])
        for n, (title, width, height, rgb) in enumerate(looks):
            if n:
                with open(path, "w") as f:
                    f.write(form(title, width, height, rgb))
            win = desk.wait_window(title=title, where=lambda w, s=(width, height): (w.width, w.height) == s)
            wait_for(lambda: desk.shot(win).at(width // 2, height // 2) == rgb, WAIT, "the form's colour")
        ends_cleanly(desk, p, win)


# ---- the choice of backend ------------------------------------------------------------------

def choice(args):
    def run(env, desk=None):
        base = desk.client_env() if desk else {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        base.update(env)
        base = {k: v for k, v in base.items() if v is not None}
        return subprocess.run([args.demo], env=base, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=WAIT)
    # Without a desktop: what was chosen and why it failed is said.
    r = run({"ORBEL_BACKEND": "bogus"})
    check(r.returncode != 0 and "ORBEL_BACKEND is 'bogus'" in r.stderr, "bogus: %s %r" % (r.returncode, r.stderr))
    r = run({"ORBEL_BACKEND": "wayland"})
    check(r.returncode != 0 and "WAYLAND_DISPLAY is not set" in r.stderr, "wayland: %s %r" % (r.returncode, r.stderr))
    r = run({"WAYLAND_DISPLAY": "/nonexistent/wayland-9"})
    check(r.returncode != 0 and "/nonexistent/wayland-9" in r.stderr and "DISPLAY" in r.stderr,
          "no compositor, no X: %s %r" % (r.returncode, r.stderr))
    r = run({"ORBEL_BACKEND": "headless", "WAYLAND_DISPLAY": "/nonexistent/wayland-9"})
    check(r.returncode == 0, "headless: %s %r" % (r.returncode, r.stderr))
    with Desktop(args.input_helper) as desk:
        # ORBEL_BACKEND=x11 is obeyed on a Wayland desktop: without an X server it fails.
        r = run({"ORBEL_BACKEND": "x11"}, desk)
        check(r.returncode != 0 and "DISPLAY" in r.stderr, "x11 on Wayland: %s %r" % (r.returncode, r.stderr))
        # The old switch still works on a Wayland desktop, and wins over it.
        r = run({"ORBEL_HEADLESS": "1"}, desk)
        check(r.returncode == 0 and not desk.windows(), "ORBEL_HEADLESS: %s %r" % (r.returncode, r.stderr))
        # The backend is the module beside the program, loaded now; a program with no module
        # beside it says so and falls back to nothing (no X server here).
        p, win = start_demo(desk, args)
        with open("/proc/%d/maps" % p.pid) as f:
            check("/lib/orbel/orbel-wayland.so" in f.read(), "the demo on Wayland runs on the backend's module")
        ends_cleanly(desk, p, win)
        with tempfile.TemporaryDirectory() as folder:
            alone = os.path.join(folder, "orbel-demo")
            shutil.copy(args.demo, alone)
            for env in ({"ORBEL_BACKEND": "wayland"}, {}):
                r = subprocess.run([alone], env=dict(desk.client_env(), **env), stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True, timeout=WAIT)
                check(r.returncode != 0 and "orbel-wayland.so is not installed" in r.stderr,
                      "no module beside the program %r: %s %r" % (env, r.returncode, r.stderr))


GROUPS = {
    "probe": lambda a: probe(a, 1),
    "probe-scale2": lambda a: probe(a, 2),
    "demo-scale1": lambda a: demo_snapshot(a, 1),
    "demo-scale2": lambda a: demo_snapshot(a, 2),
    "demo-click": demo_click,
    "demo-keys": demo_keys,
    "demo-hover": demo_hover,
    "viewer": viewer,
    "choice": choice,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=sorted(GROUPS))
    for name in ("input-helper", "probe", "demo", "snapshot", "viewer", "form"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    try:
        GROUPS[args.group](args)
    except Unavailable as e:
        print("skipped: %s" % e)
        return SKIP
    except (Failure, TimeoutError, RuntimeError) as e:
        print("FAILED %s: %s" % (args.group, e))
        return 1
    print("passed %s" % args.group)
    return 0


if __name__ == "__main__":
    sys.exit(main())
