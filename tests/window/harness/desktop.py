"""Real X input on the test's display, as a user gives it: xdotool for the pointer and the keys,
a window manager's close request, and drags of files from another application's window."""
import ctypes
import itertools
import subprocess
import threading
import time

from .system import PATIENCE, wait_for


class LineReader:
    """Collects a child's output lines on a thread of its own."""

    def __init__(self, stream):
        self.lines = []
        threading.Thread(target=lambda: self.lines.extend(line.strip() for line in stream), daemon=True).start()

    def seen(self, line):
        return line in self.lines


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class Desktop:
    """The test's X display. The GTK 4 port's WebDriver has no native input, so real clicks, keys
    and drags go through here; coordinates are the screen's."""

    def __init__(self, env):
        self.env = env

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, timeout=PATIENCE, check=True,
                              capture_output=True, text=True).stdout

    def pointer(self):
        shell = dict(line.split("=", 1) for line in self.xdotool("getmouselocation", "--shell").split())
        return int(shell["X"]), int(shell["Y"])

    def move(self, x, y):
        # --sync waits until the pointer has moved, which it never does when it is there already.
        if self.pointer() != (x, y):
            self.xdotool("mousemove", "--sync", x, y)

    def click(self, x, y):
        self.move(x, y)
        self.xdotool("click", "1")

    def type(self, text):
        # xdotool types a line feed as a key that no field takes for a line break.
        for number, line in enumerate(text.split("\n")):
            if number:
                self.key("Return")
            if line:
                self.xdotool("type", "--delay", "20", "--", line)

    def key(self, *keys):
        self.xdotool("key", "--", *keys)

    def windows(self, name="^Morvane$"):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=self.env,
                               capture_output=True, text=True, timeout=PATIENCE)
        return found.stdout.split()

    def close_window(self, window):
        """Asks a window to close as a window manager does: a WM_DELETE_WINDOW client message."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
        x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = x11.XOpenDisplay(self.env["DISPLAY"].encode())
        if not display:
            raise RuntimeError("the test cannot reach its X server")
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", False)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", False)
        x11.XSendEvent(display, int(window), False, 0, ctypes.byref(event))
        x11.XFlush(display)
        x11.XCloseDisplay(display)

    def drag_files(self, drag_source, paths, target, arrived):
        """Drags files from another application's window (the `drag_source` program) with real X
        input and drops them at the screen point `target`; waits until `arrived()` holds. Raises
        when the page's drop target never accepts the drag or the drag is cancelled."""
        source = subprocess.Popen([drag_source, *paths], env=self.env, stdout=subprocess.PIPE, text=True)
        reports = LineReader(source.stdout)
        try:
            wait_for("the drag source's window", lambda: self.windows("^drag source$"))
            # The source's window covers the screen's corner; the drop lands on the page beside it.
            self.move(100, 100)
            self.xdotool("mousedown", "1")
            for step in range(1, 21):
                self.move(100 + (target[0] - 100) * step // 20, 100 + (target[1] - 100) * step // 20)
                time.sleep(0.05)
            # Released before the page's drop target has answered, the drag would end with no drop;
            # meanwhile the pointer moves a pixel to and fro, so that the source asks again.
            offsets = itertools.cycle(["1", "-1"])

            def accepted():
                if reports.seen("accepted"):
                    return True
                self.xdotool("mousemove_relative", "--", next(offsets), "0")
                return False
            wait_for(f"the page's drop target to accept the drag ({reports.lines})", accepted, pause=0.5)
            self.xdotool("mouseup", "1")
            wait_for("the dropped files", lambda: arrived() or reports.seen("cancelled"))
            if not arrived():
                raise RuntimeError(f"the drag was cancelled: {reports.lines}")
        finally:
            source.kill()
            source.wait()
