#!/usr/bin/python3
"""Start-up on Wayland, side by side in one run, on a private headless sway (tests/wayland's
harness): the demo against the floor (orbel_wl_floor: one wl_shm window of the same size) and,
when given, other programs that show a window of the same content.

For each program, RUNS times: the time from start until the window's first complete frame is on
the screen (the compositor's screenshots, taken as fast as they come, until the window's content
is complete: for the demo, equal to the headless snapshot; else no pixel of the desktop's
background left), the peak memory (VmHWM), and the wake-ups in IDLE seconds of doing nothing
(context switches). Each run ends the program as a person does (the compositor's close).

  wayland_startup.py --input-helper H --demo D --snapshot S --floor F [--other NAME=APP_ID=COMMAND] [--runs N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "wayland"))
from wlharness import SKIP, Desktop, Unavailable, read_png, wait_for  # noqa: E402


def status_of(pid):
    fields = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


def wakeups(pid):
    s = status_of(pid)
    return int(s["voluntary_ctxt_switches"]) + int(s["nonvoluntary_ctxt_switches"])


def measure(desk, argv, app_id, complete, idle):
    start = time.monotonic()
    p = desk.spawn(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    win = desk.wait_window(app_id=app_id, timeout=60)
    wait_for(lambda: complete(desk.shot(win, refresh=False)), 60, "a complete frame", 0.001)
    first = time.monotonic() - start
    time.sleep(1)
    before = wakeups(p.pid)
    time.sleep(idle)
    woke = wakeups(p.pid) - before
    peak = int(status_of(p.pid)["VmHWM"].split()[0])
    desk.close(win)
    status = p.wait(60)
    return first, peak, woke, status


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--input-helper", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--snapshot", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--other", action="append", default=[], help="NAME=APP_ID=COMMAND")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle", type=float, default=5)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        png = os.path.join(folder, "demo.png")
        subprocess.run([args.snapshot, "--out", png], check=True)
        expected = read_png(png)
    background = (0x3a, 0x6e, 0xa5)

    def no_background(picture):
        return all(picture.at(x, y) != background for x in (0, picture.width - 1) for y in (0, picture.height - 1))
    programs = [("demo", [args.demo], "orbel-demo", lambda p: p.first_difference(expected) is None),
                ("wl_shm floor", [args.floor], "orbel-wl-floor", no_background)]
    for other in args.other:
        name, app_id, command = other.split("=", 2)
        programs.append((name, command.split(), app_id, no_background))
    try:
        with Desktop(args.input_helper, limit=60 * 60) as desk:
            results = {name: [] for name, *_ in programs}
            for _ in range(args.runs):
                for name, argv, app_id, complete in programs:
                    results[name].append(measure(desk, argv, app_id, complete, args.idle))
    except Unavailable as e:
        print("skipped: %s" % e)
        return SKIP
    print("| program | first complete frame (median of %d) | peak memory | wake-ups in %g s idle | exit |" % (args.runs, args.idle))
    print("|---|---|---|---|---|")
    for name, runs in results.items():
        print("| %s | %.0f ms | %.1f MB | %d | %s |" % (
            name, 1000 * statistics.median(r[0] for r in runs), max(r[1] for r in runs) / 1024,
            max(r[2] for r in runs), ",".join(sorted({str(r[3]) for r in runs}))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
