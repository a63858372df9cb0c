"""Destroys a window of another X client by its name, as a window manager or a tool may.

usage: xdestroy.py DISPLAY NAME
Finds the first top-level window called NAME and destroys it through Xlib; exits 1 when there is none.
"""
import ctypes
import subprocess
import sys


def main():
    display, name = sys.argv[1], sys.argv[2]
    tree = subprocess.run(["xwininfo", "-display", display, "-root", "-tree"], capture_output=True, text=True).stdout
    ids = [line.split()[0] for line in tree.splitlines() if '"%s"' % name in line]
    if not ids:
        print("no window called %s" % name)
        return 1
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    d = ctypes.c_void_p(x.XOpenDisplay(display.encode()))
    if not d.value:
        print("cannot open display %s" % display)
        return 1
    x.XDestroyWindow(d, ctypes.c_ulong(int(ids[0], 16)))
    x.XSync(d, 0)
    x.XCloseDisplay(d)
    return 0


if __name__ == "__main__":
    sys.exit(main())
