#!/usr/bin/python3
"""The GTK widget under a real Wayland compositor (GDK_BACKEND=wayland) on the tests' private
headless sway (tests/wayland/wlharness.py), at the compositor scale given: the probe program
(orbel-gtk-probe) shows the looks, whose pixels must equal the headless rendering of the same
control; a click on a check box fires changed, toggled, clicked, changed and, once the shadow has
faded, stop-shadow; a click on a radio button clears the checked one of its parent first. The
probe is closed as the compositor's close does and must end with status 0.

Exit status: 0 passed, 1 failed, 77 sway cannot run here."""
import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wayland"))
from wlharness import SKIP, Desktop, Failure, Lines, Unavailable, read_ppm, wait_for  # noqa: E402

WAIT = 60   # seconds for anything that should happen at once on an idle machine


def run(desk, probe, scale):
    references = tempfile.mkdtemp(prefix="orbel-gtk-refs.")
    process = desk.spawn([probe, references], env={"GDK_BACKEND": "wayland", "GTK_A11Y": "none"},
                         stdout=subprocess.PIPE, text=True)
    lines = Lines(process.stdout)
    places = {}
    while len(places) < 7:
        found = re.fullmatch(r"place (\S+) (\d+) (\d+) (\d+) (\d+)", lines.next(WAIT))
        if found:
            places[found.group(1)] = tuple(int(v) for v in found.groups()[1:])
    window = desk.wait_window(title="Orbel GTK probe", timeout=WAIT)
    desk.park()

    for name in ("OrbelBox1", "OrbelBox2", "OrbelRadioBox2", "OrbelBox5"):
        with open(os.path.join(references, name + ".ppm"), "rb") as f:
            want = read_ppm(f.read())
        x, y, w, h = places[name]
        crop = lambda: desk.shot(window).crop(x * scale, y * scale, w * scale, h * scale)
        try:
            wait_for(lambda: crop().first_difference(want) is None, WAIT, "%s to be drawn" % name, 0.2)
        except TimeoutError:
            raise Failure("%s at scale %d: %s" % (name, scale, crop().first_difference(want)))

    def click(name):
        x, y, w, h = places[name]
        desk.click(window, x + 5, y + h // 2)

    click("OrbelBox1")
    got = lines.until("OrbelBox1:stop-shadow", WAIT)
    want = ["OrbelBox1:changed", "OrbelBox1:toggled(1)", "OrbelBox1:clicked", "OrbelBox1:changed",
            "OrbelBox1:stop-shadow"]
    if got != want:
        raise Failure("a click on a check box fired %s, expected %s" % (got, want))

    click("Three")
    got = lines.until("Three:stop-shadow", WAIT)
    want = ["Two:changed", "Two:toggled(0)", "Three:changed", "Three:toggled(1)", "Three:clicked",
            "Three:changed", "Three:stop-shadow"]
    if got != want:
        raise Failure("a click on a radio button fired %s, expected %s" % (got, want))

    desk.close(window)
    try:
        status = process.wait(WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("the probe did not end within %d s of its window's close" % WAIT)
    if status != 0:
        raise Failure("the probe ended with status %d" % status)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--input-helper", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--scale", type=int, default=1)
    args = parser.parse_args()
    try:
        with Desktop(input_helper=args.input_helper, scale=args.scale) as desk:
            run(desk, args.probe, args.scale)
    except Unavailable as e:
        print("skipped: %s" % e)
        return SKIP
    except (Failure, TimeoutError) as e:
        print("FAILED: %s" % e)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
