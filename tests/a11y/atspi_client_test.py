#!/usr/bin/python3
"""A screen reader's view of the demo, through the same client library screen readers use.

Runs inside its own session bus (dbus-run-session) with a private X server: turns the
desktop's accessibility on through org.a11y.Bus (which starts the accessibility bus and its
registry), starts the program under test, and reads and drives it over AT-SPI. Each program is
closed as a person closes its window and must then end with status 0.

  atspi_client_test.py demo  PROGRAM   the demo: tree, extents, click action, Tab, relations, bus
                                       loss and a new bus
  atspi_client_test.py probe PROGRAM   the probe program: enabling, names, children
  atspi_client_test.py display PROGRAM the accessibility bus found on the display only
  atspi_client_test.py later PROGRAM   accessibility turned on while the program runs
  atspi_client_test.py nobus PROGRAM   no bus at all: nothing loaded, the program works

Exits 77 (skipped) when the client library or a tool is missing, 1 on a failed check.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import time

import xvfb_server

SKIP = 77


# Seconds for what should happen at once on an idle machine: every wait ends as soon as it holds,
# and a busy machine may take many times as long.
WAIT = 60


def skip(why):
    print("SKIP:", why)
    sys.exit(SKIP)


try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib, Gio  # noqa: E402
    import pyatspi  # noqa: E402
except (ImportError, ValueError) as error:
    skip("the AT-SPI client library is missing: %s" % error)

for tool in ("Xvfb", "xdotool", "xwininfo", "xprop"):
    if not shutil.which(tool):
        skip("%s is not installed" % tool)
if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
    skip("no session bus: run under dbus-run-session")

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)
    return condition


def pump(seconds, until=None):
    """Runs the client's main loop for up to `seconds`, or until until() holds."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        if until and until():
            return True
        time.sleep(0.01)
    return bool(until and until())


class Xvfb:
    def __init__(self):
        self.proc, self.display = xvfb_server.start("-noreset")
        if not self.display:
            skip("Xvfb did not start")

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


def session():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def set_status(enabled):
    """What a screen reader does when it starts: org.a11y.Status.IsEnabled = true."""
    session().call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                        GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", enabled))),
                        None, Gio.DBusCallFlags.NONE, 5000, None)


def a11y_address():
    return session().call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                               GLib.VariantType.new("(s)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]


def find_app(name, seconds=WAIT):
    found = []

    def look():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                found.append(app)
                return True
        return False

    pump(seconds, look)
    return found[0] if found else None


def states(acc):
    acc.clear_cache()
    return sorted(pyatspi.stateToString(s) for s in acc.getState().getStates())


def walk(acc, depth=0, lines=None, parent=None):
    """The tree as text, one object a line; checks that each child names its parent."""
    if lines is None:
        lines = []
    lines.append("%s%s %r [%s]" % ("  " * depth, acc.getRoleName(), acc.name, ", ".join(states(acc))))
    if parent is not None:
        check(acc.parent == parent, "%r names its parent" % acc.name)
        check(parent.getChildAtIndex(acc.getIndexInParent()) == acc, "%r knows its index" % acc.name)
    for i in range(acc.childCount):
        walk(acc.getChildAtIndex(i), depth + 1, lines, acc)
    return lines


def find(root, name):
    if root.name == name:
        return root
    for i in range(root.childCount):
        hit = find(root.getChildAtIndex(i), name)
        if hit is not None:
            return hit
    return None


def window_origin(title):
    out = subprocess.run(["xwininfo", "-name", title], capture_output=True, text=True).stdout
    x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", out).group(1))
    y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", out).group(1))
    return x, y


class Events:
    def __init__(self, *types):
        self.seen = []
        self.types = types
        pyatspi.Registry.registerEventListener(self.on_event, *types)

    def on_event(self, event):
        try:
            name = event.source.name
        except Exception:  # the source may be gone already
            name = "?"
        self.seen.append((event.type, name, event.detail1))

    def wait_for(self, wanted, seconds=WAIT):
        """Waits until every (type, name, detail1) of wanted has been seen."""
        pump(seconds, lambda: all(w in self.seen for w in wanted))
        return [w for w in wanted if w not in self.seen]

    def clear(self):
        pump(0.2)
        self.seen = []

    def close(self):
        pyatspi.Registry.deregisterEventListener(self.on_event, *self.types)


def key(display, name):
    subprocess.run(["xdotool", "key", name], env=dict(os.environ, DISPLAY=display), check=True)


def start(program, display, extra_env=None):
    env = dict(os.environ, DISPLAY=display)
    env.update(extra_env or {})
    return subprocess.Popen([program], env=env, stderr=subprocess.PIPE, text=True)


def stop(proc, display, what="the program"):
    """Closes the program's window as a person does (its close button) and checks that the program
    then ends with status 0; a program that does not end is killed and the check fails."""
    check(proc.poll() is None, "%s still runs when it is closed (%s)" % (what, proc.returncode))
    sent = xvfb_server.request_close(display, "TOrbel Example")
    check(sent, "%s: the close request was sent" % what)
    try:
        _, err = proc.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        _, err = proc.communicate()
    check(proc.returncode == 0, "%s: closed, it ends with status 0 (%s)" % (what, proc.returncode))
    return err


def demo_test(program, display):
    set_status(True)
    proc = start(program, display)
    app = find_app("orbel-demo")
    if not check(app is not None, "the client finds the application orbel-demo"):
        print(stop(proc, display))
        return
    check(app.getRoleName() == "application", "the root is an application")
    check(app.get_toolkit_name() == "Orbel", "the application names its toolkit")
    check(app.childCount == 1, "the application has one frame")
    tree = walk(app)
    print("---- the tree as the client reads it")
    print("\n".join(tree))
    print("----")
    frame = app.getChildAtIndex(0)
    check(frame.getRole() == pyatspi.ROLE_FRAME and frame.name == "TOrbel Example", "the form is the frame")
    check("active" in states(frame), "the frame is active")
    expected = [("OrbelBox1", "check box", False, True), ("OrbelBox2", "check box", True, True),
                ("OrbelBox3", "check box", False, True), ("OrbelBox4", "check box", True, True),
                ("OrbelBox5", "check box", False, False), ("OrbelRadioBox3", "radio button", False, True),
                ("OrbelRadioBox2", "radio button", True, True), ("OrbelRadioBox1", "radio button", False, True)]
    for name, role, checked, enabled in expected:
        acc = find(frame, name)
        if not check(acc is not None, "%s is in the tree" % name):
            continue
        s = states(acc)
        check(acc.getRoleName() == role, "%s is a %s" % (name, role))
        check(("checked" in s) == checked, "%s is %schecked" % (name, "" if checked else "not "))
        check(("sensitive" in s and "enabled" in s) == enabled, "%s is %senabled" % (name, "" if enabled else "not "))
        check("showing" in s and "visible" in s, "%s shows" % name)
        check(acc.queryAction().nActions == 1 and acc.queryAction().getName(0) == "click", "%s can be clicked" % name)
    group = find(frame, "RadioGroup")
    check(group is not None and group.getRole() == pyatspi.ROLE_PANEL and group.parent == frame,
          "the group box is a panel on the frame")
    check([group.getChildAtIndex(i).name for i in range(group.childCount)] ==
          ["OrbelRadioBox3", "OrbelRadioBox2", "OrbelRadioBox1"], "the panel's children are in tab order")

    # Relations: each radio button is labelled by the group box and lists its group bottom up.
    radio2 = find(frame, "OrbelRadioBox2")
    relations = {r.getRelationType(): [r.getTarget(i).name for i in range(r.getNTargets())]
                 for r in radio2.getRelationSet()}
    check(relations.get(pyatspi.RELATION_LABELLED_BY) == ["RadioGroup"], "OrbelRadioBox2 is labelled by the group")
    check(relations.get(pyatspi.RELATION_MEMBER_OF) == ["OrbelRadioBox3", "OrbelRadioBox2", "OrbelRadioBox1"],
          "OrbelRadioBox2's group, from the bottom up: %s" % relations.get(pyatspi.RELATION_MEMBER_OF))
    check(not find(frame, "OrbelBox1").getRelationSet(), "a check box has no relations")

    # Extents against the window's place on the screen.
    wx, wy = window_origin("TOrbel Example")
    ext = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check((ext.x, ext.y, ext.width, ext.height) == (wx, wy, 292, 126),
          "the frame lies where the window is: %s vs (%d, %d)" % ((ext.x, ext.y, ext.width, ext.height), wx, wy))
    radio1 = find(frame, "OrbelRadioBox1")
    comp = radio1.queryComponent()
    ext = comp.getExtents(pyatspi.DESKTOP_COORDS)
    check((ext.x, ext.y, ext.width, ext.height) == (wx + 149, wy + 30, 100, 19),
          "OrbelRadioBox1 lies at (149, 30) of the window on the screen: %s" % ((ext.x, ext.y, ext.width, ext.height),))
    ext = comp.getExtents(pyatspi.WINDOW_COORDS)
    check((ext.x, ext.y) == (149, 30), "... and at (149, 30) in window coordinates")
    check(comp.contains(wx + 150, wy + 31, pyatspi.DESKTOP_COORDS) and
          not comp.contains(wx + 148, wy + 31, pyatspi.DESKTOP_COORDS), "contains follows the extents")
    hit = group.queryComponent().getAccessibleAtPoint(wx + 160, wy + 36, pyatspi.DESKTOP_COORDS)
    check(hit is not None and hit.name == "OrbelRadioBox1", "the panel's child at a point is the radio button there")

    # The click action on a radio button: the radio rule clears the checked one.
    events = Events("object:state-changed:checked", "object:state-changed:focused", "focus:")
    events.clear()
    check(radio1.queryAction().doAction(0), "the click action is accepted")
    missing = events.wait_for([("object:state-changed:checked", "OrbelRadioBox2", 0),
                               ("object:state-changed:checked", "OrbelRadioBox1", 1)])
    check(not missing, "the click clears OrbelRadioBox2 and checks OrbelRadioBox1 (missing: %s)" % missing)
    order = [e[1] for e in events.seen if e[0] == "object:state-changed:checked"]
    check(order[:2] == ["OrbelRadioBox2", "OrbelRadioBox1"], "the clearing comes first: %s" % order)
    check("checked" in states(radio1) and "checked" not in states(find(frame, "OrbelRadioBox2")),
          "the states follow the click")
    check("focused" in states(radio1), "the click took the focus")

    # Tab moves the focus; each move is told.
    events.clear()
    key(display, "Tab")
    missing = events.wait_for([("object:state-changed:focused", "OrbelRadioBox1", 0),
                               ("object:state-changed:focused", "OrbelBox1", 1), ("focus:", "OrbelBox1", 0)])
    check(not missing, "Tab moves the focus to OrbelBox1 (missing: %s)" % missing)
    events.clear()
    key(display, "Tab")
    missing = events.wait_for([("object:state-changed:focused", "OrbelBox2", 1), ("focus:", "OrbelBox2", 0)])
    check(not missing, "Tab moves the focus on to OrbelBox2 (missing: %s)" % missing)
    check("focused" in states(find(frame, "OrbelBox2")), "OrbelBox2 is focused")
    events.close()

    # The accessibility bus goes away: the program goes on.
    killed = kill_a11y_bus()
    check(killed, "the accessibility bus was stopped")
    time.sleep(0.5)
    key(display, "space")
    time.sleep(0.3)
    check(proc.poll() is None, "the program runs on without the bus")

    # The desktop turns accessibility on again (a new bus): the program comes back on it. This
    # client's own connection died with the old bus; a new client looks.
    set_status(False)
    set_status(True)
    check(fresh_client_finds("orbel-demo"), "with the new bus the program is on it again")
    key(display, "Tab")
    time.sleep(0.3)
    check(proc.poll() is None, "the program runs on")
    err = stop(proc, display)
    print("demo's standard error:", err.strip())


def fresh_client_finds(name, seconds=30):
    """Whether a new client process, connecting to the accessibility bus now, finds the application."""
    code = ("import sys, time, pyatspi\n"
            "end = time.monotonic() + %d\n"
            "while time.monotonic() < end:\n"
            "    d = pyatspi.Registry.getDesktop(0)\n"
            "    if any(d.getChildAtIndex(i) is not None and d.getChildAtIndex(i).name == %r\n"
            "           and d.getChildAtIndex(i).childCount == 1 for i in range(d.childCount)):\n"
            "        sys.exit(0)\n"
            "    time.sleep(0.2)\n"
            "sys.exit(1)\n" % (seconds, name))
    try:
        return subprocess.run(["/usr/bin/python3", "-c", code], timeout=seconds + 30).returncode == 0
    except subprocess.TimeoutExpired:
        return False


def kill_a11y_bus():
    """Stops the accessibility bus's daemon (started in this session by the bus launcher)."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                cmd = f.read().split(b"\0")
        except OSError:
            continue
        if cmd and cmd[0].endswith(b"dbus-daemon") and any(b"at-spi2/accessibility.conf" in c for c in cmd):
            if session_child(int(pid)):
                os.kill(int(pid), signal.SIGTERM)
                return True
    return False


def session_child(pid):
    """Whether pid descends from this session's bus (and so from this test)."""
    daemon = int(session().call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "GetConnectionUnixProcessID", GLib.Variant("(s)", ("org.a11y.Bus",)),
                                     GLib.VariantType.new("(u)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0])
    while pid > 1:
        with open("/proc/%d/stat" % pid) as f:
            parent = int(f.read().rsplit(")", 1)[1].split()[1])
        if parent == daemon:
            return True
        pid = parent
    return False


def probe_test(program, display):
    set_status(True)
    proc = start(program, display)
    app = find_app("orbel-a11y-probe")
    if not check(app is not None, "the client finds the probe program"):
        print(stop(proc, display))
        return
    frame = app.getChildAtIndex(0)
    box1, box2, box3, box4 = (find(frame, "OrbelBox%d" % i) for i in range(1, 5))
    group = find(frame, "RadioGroup")
    events = Events("object:state-changed:sensitive", "object:state-changed:enabled",
                    "object:property-change:accessible-name", "object:children-changed")
    events.clear()

    # OrbelBox4's click renames OrbelBox2 and adds a radio button to the group.
    box4.queryAction().doAction(0)
    pump(WAIT, lambda: any(e[0].startswith("object:children-changed:add") for e in events.seen))
    check(any(e[0] == "object:property-change:accessible-name" for e in events.seen), "the new caption is told")
    box2.clear_cache()
    check(box2.name == "Renamed & more", "the name drops the prefix mark: %r" % box2.name)
    check(any(e[0].startswith("object:children-changed:add") and e[1] == "RadioGroup" for e in events.seen),
          "the group tells of its new child: %s" % events.seen)
    group.clear_cache()
    names = [group.getChildAtIndex(i).name for i in range(group.childCount)]
    check(names == ["OrbelRadioBox3", "OrbelRadioBox2", "OrbelRadioBox1", "Added"], "the group's children: %s" % names)
    added = group.getChildAtIndex(3)
    check(added.getRole() == pyatspi.ROLE_RADIO_BUTTON, "the new control is a radio button")

    # OrbelBox1's click removes it again.
    events.clear()
    box1.queryAction().doAction(0)
    pump(WAIT, lambda: any(e[0].startswith("object:children-changed:remove") for e in events.seen))
    check(any(e[0].startswith("object:children-changed:remove") for e in events.seen), "the removal is told")
    group.clear_cache()
    check(group.childCount == 3, "the group has three children again")

    # OrbelBox3's click disables OrbelBox1.
    events.clear()
    box3.queryAction().doAction(0)
    missing = events.wait_for([("object:state-changed:sensitive", "OrbelBox1", 0),
                               ("object:state-changed:enabled", "OrbelBox1", 0)])
    check(not missing, "disabling is told (missing: %s)" % missing)
    s = states(box1)
    check("sensitive" not in s and "enabled" not in s and "focusable" not in s, "OrbelBox1 is disabled: %s" % s)
    box3.queryAction().doAction(0)
    missing = events.wait_for([("object:state-changed:sensitive", "OrbelBox1", 1)])
    check(not missing and "sensitive" in states(box1), "enabled again")
    events.close()
    stop(proc, display)


def display_test(program, display):
    """No session bus for the program: it finds the accessibility bus on the root window."""
    address = a11y_address()
    subprocess.run(["xprop", "-root", "-display", display, "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", address],
                   check=True)
    proc = start(program, display, {"DBUS_SESSION_BUS_ADDRESS": "", "XDG_RUNTIME_DIR": "/nonexistent"})
    app = find_app("orbel-demo")
    check(app is not None and app.childCount == 1, "found through the display's AT_SPI_BUS")
    err = stop(proc, display)
    if err.strip():
        print("program's standard error:", err.strip())


def window_shown(display, title, seconds=WAIT):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if subprocess.run(["xwininfo", "-display", display, "-name", title], capture_output=True).returncode == 0:
            return True
        time.sleep(0.05)
    return False


def later_test(program, display):
    """Accessibility off at start, turned on while the program runs: it follows the change."""
    set_status(False)
    proc = start(program, display)
    check(window_shown(display, "TOrbel Example"), "the window shows")
    time.sleep(1.0)
    check(find_app("orbel-demo", 0.5) is None, "while accessibility is off the program is not on the bus")
    check(not mapped(proc.pid, "orbel-atspi") and not mapped(proc.pid, "libsystemd"),
          "while accessibility is off the bridge module is not loaded")
    set_status(True)
    app = find_app("orbel-demo")
    check(app is not None and app.childCount == 1, "turned on, the program registers")
    stop(proc, display)


def mapped(pid, part):
    with open("/proc/%d/maps" % pid) as f:
        return part in f.read()


def nobus_test(program, display):
    """No session bus and nothing on the display: nothing is loaded, nothing connects."""
    nobus = {"DBUS_SESSION_BUS_ADDRESS": "", "XDG_RUNTIME_DIR": "/nonexistent"}
    for extra, what in (({}, "accessibility not asked for"), ({"ORBEL_ACCESSIBILITY": "1"}, "accessibility forced")):
        env = dict(nobus, **extra)
        proc = start(program, display, env)
        check(window_shown(display, "TOrbel Example"), "%s: the window shows" % what)
        time.sleep(0.5)
        if not extra:
            check(not mapped(proc.pid, "libsystemd") and not mapped(proc.pid, "orbel-atspi"),
                  "%s: no bus library is mapped" % what)
            # The Wayland backend is a module of its own: on X11 none of its libraries is mapped.
            check(not any(mapped(proc.pid, lib) for lib in ("orbel-wayland", "libwayland", "libxkbcommon", "libdecor")),
                  "%s: no Wayland library is mapped" % what)
            sockets = [fd for fd in os.listdir("/proc/%d/fd" % proc.pid)
                       if os.readlink("/proc/%d/fd/%s" % (proc.pid, fd)).startswith("socket:")]
            check(len(sockets) == 1, "%s: one socket only, the display's (%d)" % (what, len(sockets)))
        key(display, "Tab")
        key(display, "space")
        time.sleep(0.3)
        check(proc.poll() is None, "%s: the program runs and takes keys" % what)
        err = stop(proc, display, what)
        if err.strip():
            print("%s: standard error: %s" % (what, err.strip()))


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("demo", "probe", "display", "later", "nobus"):
        print(__doc__)
        return 2
    server = Xvfb()
    os.environ["DISPLAY"] = server.display
    try:
        tests = {"demo": demo_test, "probe": probe_test, "display": display_test, "later": later_test,
                 "nobus": nobus_test}
        tests[sys.argv[1]](sys.argv[2], server.display)
    finally:
        server.stop()
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
