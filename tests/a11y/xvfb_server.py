"""A private X server for the accessibility tests: Xvfb on a free display, which it picks itself
and reports through -displayfd."""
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
