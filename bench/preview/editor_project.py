"""The editor benchmarks' project, made on disk the way the program stores one, and the real
window opened on it under Xvfb and WebKitWebDriver.

A project of `seconds` of speech-like sound (noise in syllable-long bursts, 24 kHz mono 16-bit,
as a voice-over is stored), one 1920 x 1080 picture every 4 seconds named by its scene's time,
a transcript with one time-stamped sentence per picture, and a stored editor document with
subtitles on and the default motion and transitions. The pictures are hard links to a few
distinct JPEG files: each is its own file and address to the program."""
import argparse
import base64
import contextlib
import hashlib
import json
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "host"))
import window_test  # noqa: E402  (the Xvfb and WebDriver helpers of the window tests)

SCENE_SECONDS = 4
DISTINCT_PICTURES = 24
CHANNEL = "Bench"


def folder_id(name):
    return base64.urlsafe_b64encode(hashlib.sha256(name.encode()).digest()[:6]).decode()[:8]


def time_code(seconds, sep=":"):
    hours, rest = divmod(int(seconds), 3600)
    minutes, secs = divmod(rest, 60)
    return f"{hours}{sep}{minutes:02d}{sep}{secs:02d}" if hours else f"{minutes:02d}{sep}{secs:02d}"


def make_pictures(folder, count):
    """`count` distinct 1920 x 1080 JPEG files of photo-like detail, made by ffmpeg."""
    folder.mkdir(parents=True, exist_ok=True)
    subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                    "testsrc2=s=1920x1080:r=1,noise=alls=24:allf=u,hue=H=t*0.7",
                    "-frames:v", str(count), "-q:v", "3", str(folder / "p%03d.jpg")], check=True)
    return sorted(folder.glob("p*.jpg"))


def make_speech(path, seconds):
    """Noise in bursts of a syllable's length with pauses between words, 24 kHz mono 16-bit."""
    bursts = "0.15+0.85*gt(sin(2*PI*t*4.3)*sin(2*PI*t*0.7+1),0)"
    subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", f"anoisesrc=r=24000:c=pink:a=0.4:d={seconds}",
                    "-af", f"volume='{bursts}':eval=frame,lowpass=f=3400", "-ac", "1", "-c:a", "pcm_s16le",
                    str(path)], check=True)


def make_project(home, video_name, seconds, pictures=None, script="", transcript=None):
    """Writes one video of the benchmark's channel into `home`/channels; gives its page path.
    `pictures` defaults to one every 4 seconds; `transcript` to one sentence per picture."""
    channels = Path(home) / "channels"
    video = channels / CHANNEL / video_name
    images = video / "images"
    images.mkdir(parents=True)
    count = seconds // SCENE_SECONDS if pictures is None else pictures
    sources = make_pictures(Path(home) / "picture-sources", min(DISTINCT_PICTURES, max(1, count)))
    lines = []
    for i in range(count):
        start = i * seconds / count
        os.link(sources[i % len(sources)], images / f"{time_code(start, '-')}.jpg")
    for i in range(seconds // SCENE_SECONDS):
        lines.append(f"[{time_code(i * SCENE_SECONDS)}] Речення {i + 1}, далі.")
    if seconds:
        make_speech(video / "voice.wav", seconds)
    (video / "transcription.txt").write_text("\r\n".join(lines) if transcript is None else transcript, encoding="utf-8")
    (video / "text.txt").write_text(script, encoding="utf-8")
    (video / "editor.json").write_text(json.dumps({
        "version": 1, "clips": [],
        "subtitles": {"enabled": True, "fontSize": 48, "bottom": 0.08},
    }))
    return f"/channels/{folder_id(CHANNEL)}/videos/{folder_id(video_name)}/edit"


ACCEPT = """return (async (folder) => {
    const api = window.morvaneHost.apiBase;
    const json = (method, path, value) => fetch(api + path, { method, headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(value) });
    const settings = await (await fetch(api + '/settings')).json();
    await json('PUT', '/settings/eula', { version: settings.eulaVersion });
    await json('PUT', '/settings', { ...settings, baseFolder: folder });
    return null;
})(...arguments)"""


@contextlib.contextmanager
def editor_window(program, home):
    """The program under Xvfb and the driver, with the agreement accepted and the channels folder
    set to `home`/channels."""
    (Path(home) / "channels").mkdir(exist_ok=True)
    # A session of its own each time: the runtime folder goes with the last one.
    shutil.rmtree(Path(home) / "runtime", ignore_errors=True)
    with window_test.window_session(program, home) as driver:
        driver.run(ACCEPT, str(Path(home) / "channels"))
        yield driver


def wait_for(driver, script):
    """Waits until `script` gives a true value in the page."""
    if not window_test.wait_until(lambda: driver.run(script)):
        raise TimeoutError(f"the page never satisfied: {script}")


def xdotool(driver, *args):
    subprocess.run(["xdotool", *map(str, args)], env=driver.env, check=True, timeout=window_test.PATIENCE)


def click_at(driver, x, y):
    """A real click at the page's point (x, y)."""
    window = driver.call("GET", driver.path("/window/rect"))
    xdotool(driver, "mousemove", "--sync", window["x"] + x, window["y"] + y)
    xdotool(driver, "click", "1")


def open_video(driver, path, tab=None):
    """Opens a video's page and waits until its steps are shown."""
    driver.call("POST", driver.path("/url"), {"url": "app://localhost" + path + (f"?tab={tab}" if tab else "")})
    wait_for(driver, "return document.querySelector('[role=tablist]') !== null")
    driver.run("return new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)))")


def wait_editor_ready(driver):
    wait_for(driver, """return document.querySelector('[data-editor]') !== null &&
        document.querySelector('[data-project-loading]') === null""")


def program_path(argv):
    return os.path.abspath(argv[1] if len(argv) > 1 else "build/bin/morvane")


def bench_arguments(*extra):
    """The program to run and the benchmark's own options: `extra` are (flag, type, default)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default="build/bin/morvane")
    for flag, kind, default in extra:
        parser.add_argument(flag, type=kind, default=default)
    args = parser.parse_args()
    return program_path([None, args.program]), args


def now():
    return time.monotonic()


def _parent(pid):
    with open(f"/proc/{pid}/stat") as stat:
        return int(stat.read().rsplit(")", 1)[1].split()[1])


def _ours(pid):
    while pid > 1:
        if pid == os.getpid():
            return True
        pid = _parent(pid)
    return False


def _runtime_ns(pid):
    with open(f"/proc/{pid}/task/{pid}/schedstat") as stat:
        return int(stat.read().split()[0])


def page_process():
    """The web process of this run's page: of the program's web processes, the one that has run
    longest (the others are spares the web view keeps)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm") as comm:
                if not comm.read().startswith("WebKitWebProces"):
                    continue
            if _ours(int(entry)):
                found.append((_runtime_ns(int(entry)), int(entry)))
        except (FileNotFoundError, ProcessLookupError):
            continue
    return max(found)[1]


class MainThreadClock:
    """CPU time of the page's main thread (the web process's first thread), in milliseconds: what
    its work took, whatever else the machine runs meanwhile."""

    def __init__(self):
        self.pid = page_process()

    def ms(self):
        return _runtime_ns(self.pid) / 1e6


# Long tasks: a timer due every 20 ms that runs late by the length of the task in its way (and by
# any time the system gave the thread to others, on a busy machine).
WATCH_START = """window.taskWatch?.stop();
    const watch = { late: [], on: true };
    let due = performance.now() + 20;
    const beat = () => {
        const now = performance.now();
        if (now - due >= 1) watch.late.push([due, now - due]);
        due = now + 20;
        if (watch.on) setTimeout(beat, 20);
    };
    setTimeout(beat, 20);
    watch.stop = () => { watch.on = false; return watch.late; };
    window.taskWatch = watch;
    return performance.now();"""

WATCH_STOP = "return window.taskWatch.stop()"


def longest_after(late, start):
    return max((length for due, length in late if due >= start), default=0)
