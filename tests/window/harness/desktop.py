"""Real X input on the test's display, as a user gives it: xdotool for the pointer and the keys,
a window manager's close request, and drags of files from another application's window."""
import contextlib
import ctypes
import re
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


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


IS_VIEWABLE = 2

# Xlib's own error handler ends the process; a window that closes between the tree's query and
# the question about it (a dialog going away) is no error here, and its answer is simply skipped.
X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, event: 0)


def xlib():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XSetErrorHandler.argtypes = [X_ERROR_HANDLER.__class__]
    x11.XSetErrorHandler(X_ERROR_HANDLER)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
    x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


@contextlib.contextmanager
def x_display(env):
    x11 = xlib()
    display = x11.XOpenDisplay(env["DISPLAY"].encode())
    if not display:
        raise RuntimeError("the test cannot reach its X server")
    try:
        yield x11, display
    finally:
        x11.XCloseDisplay(display)


def top_level_windows(env):
    """The shown application windows, bottom to top, as (id, name): without a window manager
    they are the root's children that are viewable. Tooltips, menus and popovers are
    override-redirect windows, which GTK names after their window: they are left out."""
    found = []
    with x_display(env) as (x11, display):
        root, parent, children, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x11.XQueryTree(display, x11.XDefaultRootWindow(display), ctypes.byref(root), ctypes.byref(parent),
                              ctypes.byref(children), ctypes.byref(count)):
            return found
        for window in children[:count.value]:
            attributes = XWindowAttributes()
            if not x11.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
                continue
            if attributes.map_state != IS_VIEWABLE or attributes.override_redirect:
                continue
            name = ctypes.c_char_p()
            if x11.XFetchName(display, window, ctypes.byref(name)) and name.value is not None:
                found.append((str(window), name.value.decode(errors="replace")))
                x11.XFree(name)
        if children:
            x11.XFree(children)
    return found


class Desktop:
    """The test's X display. The GTK 4 port's WebDriver has no native input, so real clicks, keys
    and drags go through here; coordinates are the screen's."""

    def __init__(self, env):
        self.env = env
        self.wiggles = 0

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, timeout=PATIENCE, check=True,
                              capture_output=True, text=True).stdout

    def pointer_location(self):
        return dict(line.split("=", 1) for line in self.xdotool("getmouselocation", "--shell").split())

    def pointer(self):
        shell = self.pointer_location()
        return int(shell["X"]), int(shell["Y"])

    def window_under_pointer(self):
        """The X window the pointer is over, with its name if it has one."""
        window = self.pointer_location()["WINDOW"]
        try:
            return window, self.xdotool("getwindowname", window).strip()
        except subprocess.CalledProcessError:
            return window, None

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
        """The ids of the shown application windows whose title matches `name` (a regular expression)."""
        return [window for window, title in top_level_windows(self.env) if re.search(name, title)]

    def close_window(self, window):
        """Asks a window to close as a window manager does: a WM_DELETE_WINDOW client message."""
        with x_display(self.env) as (x11, display):
            event = XEvent()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = int(window)
            event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", False)
            event.xclient.format = 32
            event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", False)
            x11.XSendEvent(display, int(window), False, 0, ctypes.byref(event))
            x11.XFlush(display)

    def drag_files(self, drag_source, paths, target, arrived):
        """Drags files from another application's window (the `drag_source` program) with real X
        input and drops them at the screen point `target`; waits until `arrived()` holds. Raises
        when the drag never begins, the page's drop target never accepts it or it is cancelled."""
        source = subprocess.Popen([drag_source, *paths], env=self.env, stdout=subprocess.PIPE, text=True)
        reports = LineReader(source.stdout)
        try:
            wait_for("the drag source's window", lambda: reports.seen("shown") and self.windows("^drag source$"))
            self.begin_drag(reports, target)
            # Released before the page's drop target has answered, the drag would end with no drop;
            # meanwhile the pointer moves a pixel to and fro, so that the source asks again.
            wait_for(f"the page's drop target to accept the drag ({reports.lines})",
                     lambda: reports.seen("accepted") or self.wiggle(), pause=0.5)
            self.xdotool("mouseup", "1")
            wait_for("the dropped files", lambda: arrived() or reports.seen("cancelled"))
            if not arrived():
                raise RuntimeError(f"the drag was cancelled: {reports.lines}")
        finally:
            source.kill()
            source.wait()

    def begin_drag(self, reports, target, tries=3):
        """Presses on the source's window (it covers the screen's corner) and moves towards
        `target`, on the page beside it, until the source says that its drag has begun. A press
        that the source never saw is given again."""
        for attempt in range(1, tries + 1):
            self.move(100, 100)
            self.xdotool("mousedown", "1")
            for step in range(1, 21):
                self.move(100 + (target[0] - 100) * step // 20, 100 + (target[1] - 100) * step // 20)
                time.sleep(0.05)
            try:
                wait_for("the drag to begin", lambda: reports.seen("begun") or self.wiggle(), pause=0.5, patience=60)
                return
            except TimeoutError:
                self.xdotool("mouseup", "1")
                print(f"drag attempt {attempt} did not begin: the source reported {reports.lines}; "
                      f"windows from the bottom: {top_level_windows(self.env)}", flush=True)
        raise RuntimeError(f"the drag never began: {reports.lines}")

    def wiggle(self):
        """Moves the pointer a pixel to and fro, so that a drag in progress asks its target again."""
        self.wiggles += 1
        self.xdotool("mousemove_relative", "--", "1" if self.wiggles % 2 else "-1", "0")
        return False
