"""The processes around a window test: its own X server, a program environment that keeps every
per-user folder inside the test's home, and the reaping of whatever the program leaves behind."""
import ctypes
import os
import random
import signal
import subprocess
import sys
import time

# How long any one step may take. Every wait ends as soon as its condition holds, so this only
# matters on a machine busy with other builds, where a page load can take minutes.
PATIENCE = 300


def shows_crash(log_text):
    """Whether a driver log says the program's web process crashed."""
    return "web process ended: crashed" in log_text


def wait_for(what, condition, pause=0.2, patience=PATIENCE):
    """Polls `condition` until it gives a true value, and gives that value; raises TimeoutError
    naming `what` (and the last value) once `patience` seconds have passed."""
    deadline = time.monotonic() + patience
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out waiting for {what} (last: {value!r})")
        time.sleep(pause)


def adopt_descendants():
    """Makes this process the parent of every process the program leaves behind when it ends.

    The web processes outlive the window for a moment and go on writing their caches into the
    temporary home; only a parent can wait for them before the folder is removed.
    """
    PR_SET_CHILD_SUBREAPER = 36
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "cannot become the reaper of the program's processes")


def child_pids():
    pids = []
    for task in os.listdir("/proc/self/task"):
        with open(f"/proc/self/task/{task}/children") as children:
            pids += [int(pid) for pid in children.read().split()]
    return pids


def process_stat(pid):
    """The fields of /proc/<pid>/stat after the name, or None for a process that has ended."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return None


def process_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except (FileNotFoundError, ProcessLookupError):
        return None


def process_seconds(pid):
    """The processor time a process has spent, in its own and in kernel code."""
    fields = process_stat(pid)
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK") if fields else 0


def descendants():
    """The ids of every process below this one."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit() and (fields := process_stat(entry)):
            parents.setdefault(int(fields[1]), []).append(int(entry))
    found, waiting = [], [os.getpid()]
    while waiting:
        children = parents.get(waiting.pop(), [])
        found += children
        waiting += children
    return found


def reap_descendants(grace=15):
    """Waits until no process of the test is left; those still running after `grace` seconds are killed."""
    deadline = time.monotonic() + grace
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid:
            continue
        if time.monotonic() > deadline:
            for pid in child_pids():
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        time.sleep(0.05)


# Taller than any window opens, so that a screenshot can take a whole page in one window.
SCREEN = "1920x4000x24"


def start_xvfb(env, tries=20):
    """An X server of the test's own; gives it and its DISPLAY. The display number is drawn from a
    wide range rather than the lowest free one, which every test on the machine would take
    next: the sandboxed web process reaches the server only through the socket file named
    after that number."""
    for _ in range(tries):
        number = str(random.randrange(100, 10000))
        read_end, write_end = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", ":" + number, "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        os.close(write_end)
        with os.fdopen(read_end) as ready:
            shown = ready.readline().strip()
        if shown == number:
            return server, ":" + number
        # That display is taken: the server has ended already, or ends now.
        server.kill()
        server.wait()
    raise RuntimeError("Xvfb did not start")


def make_media_registry(path):
    """Makes GStreamer's list of its plugins at `path`, for every program of a run to share: in a
    fresh home each would scan the plugins again, seconds of work. GStreamer itself rescans what
    changed since, and replaces the file whole, so programs that make it at once do no harm."""
    script = "import ctypes; ctypes.CDLL('libgstreamer-1.0.so.0').gst_init(None, None)"
    subprocess.run([sys.executable, "-c", script], env={**os.environ, "GST_REGISTRY": path}, check=True,
                   timeout=PATIENCE)


def isolated_env(home):
    """The environment of a program run with `home` as its home and every per-user folder in it."""
    env = {key: value for key, value in os.environ.items() if not key.startswith(("XDG_", "MORVANE_", "WAYLAND"))}
    env.update(HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CONFIG_HOME=f"{home}/config",
               XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=f"{home}/runtime", GDK_BACKEND="x11",
               NO_AT_BRIDGE="1", LANG="C.UTF-8")
    # Nothing of the program may need a session bus.
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    return env
