"""The Qt example as a person uses it, on an X server of its own with a window manager: its window
"TOrbel Example" appears, a click on the first check box checks it (the program prints so), a click
on the first radio button checks it, and the window manager's close ends the program with status 0.

usage: example_test.py PROGRAM"""
import os
import select
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))
import xvfb_server  # noqa: E402

DEADLINE = 60  # seconds: generous, for a busy machine


def wait_for(what, predicate):
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end:
        result = predicate()
        if result:
            return result
        time.sleep(0.05)
    sys.exit(f"example test: {what} did not happen within {DEADLINE} s")


def run(env, *args):
    return subprocess.run(args, env=env, capture_output=True, text=True, check=False)


def main():
    program = sys.argv[1]
    for tool in ("Xvfb", "openbox", "xdotool", "wmctrl", "xwininfo"):
        if subprocess.run(["which", tool], capture_output=True, check=False).returncode != 0:
            print(f"{tool} is not installed")
            return 77
    server, display = xvfb_server.start()
    if not display:
        sys.exit("example test: Xvfb did not start")
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    app = None
    try:
        wait_for("the window manager's start", lambda: run(env, "wmctrl", "-m").returncode == 0)
        app = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        window = wait_for("the window", lambda: run(env, "xdotool", "search", "--name", "^TOrbel Example$").stdout.split())
        window = window[0]

        def geometry():  # the client area's place on the screen
            out = run(env, "xwininfo", "-id", window).stdout
            values = dict(line.strip().split(":", 1) for line in out.splitlines() if line.strip().startswith("Absolute"))
            if len(values) < 2:
                return None
            return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])

        x, y = wait_for("the window's place", geometry)
        lines = []

        def clicked(at, text):
            run(env, "xdotool", "mousemove", str(x + at[0]), str(y + at[1]), "click", "1")
            ready, _, _ = select.select([app.stdout], [], [], DEADLINE)
            line = app.stdout.readline().strip() if ready else "(nothing)"
            lines.append(line)
            return line == text

        if not clicked((18 + 5, 7 + 9), "OrbelBox1: on"):
            sys.exit(f"example test: the first check box printed {lines}")
        if not clicked((139 + 10 + 5, 16 + 14 + 9), "OrbelRadioBox1: on"):
            sys.exit(f"example test: the first radio button printed {lines}")
        run(env, "wmctrl", "-c", "TOrbel Example")
        status = app.wait(timeout=DEADLINE)
        if status != 0:
            sys.exit(f"example test: the program ended with status {status}: {app.stderr.read()}")
        app = None
        return 0
    finally:
        if app:
            app.kill()
            app.wait()
        wm.terminate()
        wm.wait()
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
