"""A private X server for the accessibility tests: Xvfb on a free display, which it picks itself
and reports through -displayfd; and the close request a window's close button sends."""
import ctypes
import os
import subprocess


def start(*extra):
    """Starts Xvfb; returns the process and its display name (None when it did not start)."""
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                             *extra], pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    return proc, (":" + number.decode().strip() if number.strip() else None)


def request_close(display, title):
    """Asks the top-level window called title to close, as its close button does without a window
    manager: a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW. True when it was sent."""
    found = subprocess.run(["xdotool", "search", "--name", "^%s$" % title], capture_output=True, text=True,
                           env=dict(os.environ, DISPLAY=display)).stdout.split()
    if not found:
        return False
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        return False
    try:
        event = _XEvent()
        message = event.xclient
        message.type = 33  # ClientMessage
        message.window = int(found[0])
        message.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        message.format = 32
        message.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        message.data[1] = 0  # CurrentTime
        sent = x11.XSendEvent(dpy, message.window, 0, 0, ctypes.byref(event)) != 0
        x11.XFlush(dpy)
        return sent
    finally:
        x11.XCloseDisplay(dpy)


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]
