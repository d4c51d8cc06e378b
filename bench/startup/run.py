#!/usr/bin/env python3
"""Start-up cost: process start until the shell's header is drawn, build/bin/morvane against a
bare WebKitGTK window loading a static page with the same text, both under one Xvfb on this
machine.

    bench/startup/run.py [build/bin/morvane] [--runs N] [--videos N]

Each program reports the moment once its page holds the header's text, its typefaces have
loaded and two animation frames have run (the program does so when MORVANE_TRACE_STARTUP is
set). The aim is a median within 1.3 x the bare window's. With --videos the program's settings
name a channels folder of that many video folders (100 to a channel), each holding the
leftovers of a killed run, so that the start-up's sweep of them is part of what is timed."""
import argparse
import json
import os
import shlex
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

here = Path(__file__).resolve().parent


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as display:
        return server, ":" + display.readline().strip()


def build_bare(out):
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "webkitgtk-6.0", "gtk4"], capture_output=True,
                           text=True, check=True).stdout
    subprocess.run(["g++", "-O2", "-o", str(out), str(here / "bare_view.cpp"), *shlex.split(flags)], check=True)


def make_channels(home, videos):
    root = Path(home) / "channels"
    for number in range(videos):
        folder = root / f"Channel {number // 100 + 1}" / f"{number % 100 + 1}. Video"
        folder.mkdir(parents=True)
        (folder / "settings.json").write_text("{}")
        (folder / "script.txt").write_text("A script.")
        old = time.time() - 2 * 3600
        for name in (".settings.json.0123456789abcdef.tmp", ".render-" + "0" * 32 + ".part"):
            (folder / name).write_bytes(b"left over")
            os.utime(folder / name, (old, old))
    config = Path(home) / ".config" / "com.morvane.studio"
    config.mkdir(parents=True)
    (config / "config.json").write_text(json.dumps({"baseFolder": str(root)}))


def header_drawn_ms(command, env):
    """Wall time from spawning the process to its header-drawn line."""
    began = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        for line in process.stderr:
            if line.startswith("morvane-startup header-drawn"):
                return (time.monotonic() - began) * 1000
        raise RuntimeError(f"{command[0]} ended without drawing its header")
    finally:
        process.kill()
        process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default=str(here.parent.parent / "build/bin/morvane"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--videos", type=int, default=0)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="morvane-startup-") as home:
        if args.videos:
            make_channels(home, args.videos)
        bare = Path(home) / "bare-view"
        build_bare(bare)
        xvfb, display = start_xvfb()
        env = {key: value for key, value in os.environ.items() if not key.startswith(("XDG_", "MORVANE_", "WAYLAND"))}
        env.update(HOME=home, DISPLAY=display, GDK_BACKEND="x11", NO_AT_BRIDGE="1", MORVANE_TRACE_STARTUP="1")
        try:
            # One untimed run each fills the page cache and creates the program's folders.
            header_drawn_ms([str(bare)], env)
            header_drawn_ms([args.program], env)
            times = {"bare": [], "morvane": []}
            for _ in range(args.runs):
                times["bare"].append(header_drawn_ms([str(bare)], env))
                times["morvane"].append(header_drawn_ms([args.program], env))
        finally:
            xvfb.terminate()
            xvfb.wait()

    medians = {name: statistics.median(values) for name, values in times.items()}
    for name, values in times.items():
        print(f"{name:8} median {medians[name]:7.1f} ms   runs " + " ".join(f"{v:.0f}" for v in values))
    ratio = medians["morvane"] / medians["bare"]
    print(f"ratio    {ratio:.2f} (aim: at most 1.30)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
