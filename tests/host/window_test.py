#!/usr/bin/env python3
"""Starts a real window-host program under its own Xvfb and drives it with WebKitWebDriver.

window_test.py render <build/bin/morvane>    a render with sound through the render module, read back with ffprobe
"""
import base64
import contextlib
import json
import math
import os
import random
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "window"))
# The X server, the program's environment and the reaping are the window flows'.
from harness.system import adopt_descendants, isolated_env, reap_descendants, shows_crash, start_xvfb  # noqa: E402

MIB = 1024 * 1024
# How long any one step may take. Every wait below ends as soon as its condition holds, so
# this only matters on a machine busy with other builds, where a page load can take minutes.
PATIENCE = 300
# A whole render in one script: the one with pictures at the limits took 104 s at a load of 30
# and over 300 s at a load of 50 on 8 cores.
RENDER_PATIENCE = 600
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def wait_until(condition, pause=0.2):
    """Polls `condition` until it gives a true value or PATIENCE runs out; gives its last value."""
    deadline = time.monotonic() + PATIENCE
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(pause)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class WebDriver:
    def __init__(self, env, log):
        # The session's environment, for the X input tools that drive the same display.
        self.env = env
        self.port = free_port()
        self.process = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}", "--host=127.0.0.1"],
                                        env=env, stdout=log, stderr=subprocess.STDOUT)
        self.session = None
        if not wait_until(self.answers, pause=0.1):
            raise RuntimeError("WebKitWebDriver did not start")

    def answers(self):
        try:
            self.call("GET", "/status")
            return True
        except OSError:
            return False

    # Longer than the driver's own limits, so that a slow step ends with the driver's answer.
    def call(self, method, path, body=None, timeout=PATIENCE + 60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as answer:
                return json.loads(answer.read() or b"{}").get("value")
        except urllib.error.HTTPError as error:
            raise RuntimeError(f"{method} {path}: {error.code} {error.read()[:500]!r}") from None

    def start(self, program):
        options = {"binary": program, "args": ["--automation"]}
        value = self.call("POST", "/session", {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": options}}})
        self.session = value["sessionId"]
        self.call("POST", self.path("/timeouts"), {"script": PATIENCE * 1000, "pageLoad": PATIENCE * 1000})

    def path(self, rest):
        return f"/session/{self.session}{rest}"

    def run(self, script, *args, patience=PATIENCE):
        if patience == PATIENCE:
            return self.call("POST", self.path("/execute/sync"), {"script": script, "args": list(args)})
        self.call("POST", self.path("/timeouts"), {"script": patience * 1000})
        try:
            return self.call("POST", self.path("/execute/sync"), {"script": script, "args": list(args)},
                             timeout=patience + 60)
        finally:
            self.call("POST", self.path("/timeouts"), {"script": PATIENCE * 1000})

    def stop(self):
        if self.session:
            try:
                self.call("DELETE", self.path(""))
            except (OSError, RuntimeError):
                pass
        self.process.terminate()
        self.process.wait(timeout=PATIENCE)


def open_page(driver):
    driver.call("POST", driver.path("/url"), {"url": "app://localhost/"})
    driver.run("return new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)))")


def wav_file(rate, channels, samples):
    """A 16-bit PCM WAV of `samples` (-1..1, the channels interleaved)."""
    data = struct.pack(f"<{len(samples)}h", *(round(value * 32767) for value in samples))
    return (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate,
            rate * channels * 2, channels * 2, 16) + b"data" + struct.pack("<I", len(data)) + data)


def wav_tone(seconds, frequency, rate=44100):
    """A mono sine tone at half the full level."""
    return wav_file(rate, 1, [0.5 * math.sin(2 * math.pi * frequency * i / rate) for i in range(round(seconds * rate))])


def png(width, height, pixel):
    rows = b"".join(b"\0" + bytes(channel for x in range(width) for channel in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b"")


def picture(seed):
    """A picture with the detail of a photo: soft colour fields with blotches a few pixels wide."""
    noise = random.Random(seed)
    tint = [noise.randrange(256) for _ in range(3)]
    cells = [[noise.randrange(48) for _ in range(961 // 4 + 2)] for _ in range(541 // 4 + 2)]
    return png(960, 540, lambda x, y: [(tint[c] + x // (3 + c) + y // (2 + c) + cells[y // 4][x // 4 + c]) % 256 for c in range(3)])


def find_file(folder, name):
    for root, _, files in os.walk(folder):
        if name in files:
            return os.path.join(root, name)
    return None


WEBUI = Path(__file__).resolve().parents[2] / "webui"


def render_module(folder):
    """The render module built as one ES module, for a page script of the real window: the render
    is driven with data of the test's own rather than through the editor."""
    subprocess.run(["npx", "vite", "build", "--config", "vite.window-render.config.ts", "--logLevel", "error",
                    "--outDir", folder], cwd=WEBUI, check=True, timeout=PATIENCE)
    return (Path(folder) / "window-render.js").read_text()


def decoded_tone(path):
    """The rendered file's left channel as floats at its own rate, through ffmpeg."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-af", "pan=mono|c0=c0", "-f", "f32le", "-"],
                         capture_output=True, check=True, timeout=PATIENCE).stdout
    return struct.unpack(f"<{len(raw) // 4}f", raw)


def tone_onset(samples, rate, after, level=0.5 * 0.5 ** 0.5, window=96):
    """Seconds at which a tone of the given RMS level begins after `after` seconds: where the RMS
    over `window` samples first reaches half of it, less the quarter window that takes."""
    first = max(0, round(after * rate))
    power = sum(value * value for value in samples[first:first + window])
    for end in range(first + window, len(samples)):
        if max(power, 0) / window >= (level / 2) ** 2:
            return (end - window // 4) / rate
        power += samples[end] * samples[end] - samples[end - window] * samples[end - window]
    return None


RENDER_SCRIPT = """return (async (folder, code, scenes, uploads, clips, scene, duration, fps, bounds) => {
    const api = window.morvaneHost.apiBase;
    const json = (method, path, value) => fetch(api + path, { method, headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(value) });
    // Multipart bytes of our own: a Blob body would crash this web view.
    const form = async (path, fields, file) => {
        const boundary = 'morvane-test-boundary';
        let text = '';
        for (const [name, value] of Object.entries(fields))
            text += `--${boundary}\\r\\nContent-Disposition: form-data; name="${name}"\\r\\n\\r\\n${value}\\r\\n`;
        const head = new TextEncoder().encode(text + (file ? `--${boundary}\\r\\nContent-Disposition: form-data; name="file"; ` +
            `filename="${file.name}"\\r\\nContent-Type: application/octet-stream\\r\\n\\r\\n` : ''));
        const tail = new TextEncoder().encode((file ? '\\r\\n' : '') + `--${boundary}--\\r\\n`);
        const bytes = file ? Uint8Array.from(atob(file.data), (c) => c.charCodeAt(0)) : new Uint8Array();
        const body = new Uint8Array(head.length + bytes.length + tail.length);
        body.set(head); body.set(bytes, head.length); body.set(tail, head.length + bytes.length);
        const answer = await fetch(api + path, { method: 'POST', body,
            headers: { 'Content-Type': `multipart/form-data; boundary=${boundary}` } });
        return answer.json();
    };
    const { eulaVersion } = await (await fetch(api + '/settings')).json();
    await json('PUT', '/settings/eula', { version: eulaVersion });
    await json('PUT', '/settings', { baseFolder: folder });
    const channel = await form('/channels', { name: 'Render' });
    const videos = '/channels/' + channel.id + '/videos';
    const video = await form(videos, { title: 'Tone' });
    const apiPath = videos + '/' + video.id;
    if (scenes.length) await json('PUT', apiPath + '/scenes', { scenes });
    const files = new Map();
    for (const [name, [route, bytes]] of Object.entries(uploads)) {
        const stored = await form(apiPath + '/' + route, {}, { name, data: bytes });
        if (!stored.id) throw new Error('storing ' + name + ': ' + JSON.stringify(stored));
        const kind = route === 'images' ? 'image' : 'audio';
        files.set(name, { key: kind + ':' + stored.id, kind, name: stored.name, url: stored.url });
    }
    const module = await import(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
    const data = { ...scene, clips: clips.map((clip) => ({ ...clip, file: files.get(clip.file).key })),
        files: new Map([...files.values()].map((file) => [file.key, file])) };
    const timings = { frames: 0, drawing: 0, capture: 0, encoding: 0, audio: 0, upload: 0, bytes: 0 };
    const started = performance.now();
    try {
        const rendered = await module.renderVideo({ apiUrl: api + apiPath, data, duration, fps,
            signal: new AbortController().signal, onProgress: () => {}, timings, bounds: bounds ?? undefined });
        return { rendered, timings, ms: performance.now() - started, files: [...files.values()] };
    } catch (error) {
        return { error: String(error) };
    }
})(...arguments)"""

STILL_SCENE = {
    "subtitles": [],
    "subtitleStyle": {"enabled": False, "fontSize": 48, "bottom": 0.08},
    "transitions": {"enabled": False, "type": "crossfade", "duration": 0.5},
    "motion": {"enabled": False, "mode": "zoom-in", "amount": 0.03, "smooth": True},
}


def media_clip(clip_id, kind, track, file, start, duration, offset=0):
    return {"id": clip_id, "kind": kind, "track": track, "start": start, "duration": duration, "file": file,
            "offset": offset, "fit": "cover", "scale": 1, "x": 0.5, "y": 0.5, "volume": 1}


def render_in_window(driver, code, channels, uploads, clips, duration, fps, scene=STILL_SCENE, scenes=(), bounds=None):
    """Renders with the render module in the real window, into a new video that holds `uploads`
    ({name: (route, bytes)}, route "audio" or "images"; pictures need the scene list `scenes`);
    each clip's `file` names an upload. Gives {rendered, timings, ms, files} or {error}, and the
    stored MP4's path or None."""
    os.makedirs(channels, exist_ok=True)
    encoded = {name: [route, base64.b64encode(data).decode()] for name, (route, data) in uploads.items()}
    result = driver.run(RENDER_SCRIPT, channels, code, list(scenes), encoded, clips, scene, duration, fps, bounds,
                        patience=RENDER_PATIENCE)
    return result, find_file(channels, (result.get("rendered") or {}).get("name", "?") + ".mp4")


def test_render(driver, env, code):
    """A 3-second render with sound: H.264 and AAC from the web view's own encoders, streamed into
    the video folder; the page lives on after it. A 440 Hz WAV plays from 0.5 to 1.5 s and a 660 Hz
    AAC file (compressed sound takes another decoding path) from 2 to 3 s: each tone starts where
    the timeline puts it, to a few milliseconds. A detailed picture zooms all along: the picture
    keeps to the bitrate the render asks (Mediabunny's high quality, 6.1 Mbit/s at 1080p30), which
    this web view's encoder exceeds about 20 times unless the render corrects for its pace."""
    open_page(driver)
    m4a_path = os.path.join(env["HOME"], "tone.m4a")
    subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=660:duration=3:sample_rate=44100",
                    "-af", "volume=4", "-c:a", "aac", m4a_path], check=True, timeout=PATIENCE)
    with open(m4a_path, "rb") as file:
        m4a = file.read()
    uploads = {"tone.wav": ("audio", wav_tone(3, 440)), "tone.m4a": ("audio", m4a), "00-00.png": ("images", picture(1))}
    clips = [media_clip("a", "audio", "audio", "tone.wav", 0.5, 1), media_clip("b", "audio", "audio", "tone.m4a", 2, 1, 0.5),
             media_clip("p", "image", "main", "00-00.png", 0, 3)]
    scenes = [{"number": 1, "key": "00-00", "start": "00:00", "end": "00:03", "duration": 3, "text": "Scene 1."}]
    look = {**STILL_SCENE, "motion": {"enabled": True, "mode": "zoom-in", "amount": 0.1, "smooth": True}}
    result, path = render_in_window(driver, code, os.path.join(env["HOME"], "channels"), uploads, clips, 3, 30, look, scenes)
    check("rendered" in result, f"the render with sound ends with a file: {result}")
    check(driver.run("return document.readyState") == "complete", "the page is alive after the render")
    check(path is not None, f"the MP4 is in the video folder: {result}")
    if not path:
        return
    probed = json.loads(subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_streams", "-of", "json", path],
                                       capture_output=True, check=True, timeout=PATIENCE).stdout)["streams"]
    streams = {stream["codec_type"]: stream for stream in probed}
    video, audio = streams.get("video", {}), streams.get("audio", {})
    check((video.get("codec_name"), video.get("nb_read_frames")) == ("h264", "90"),
          f"the picture is H.264 with 90 frames: {video.get('codec_name')}, {video.get('nb_read_frames')}")
    check((audio.get("codec_name"), audio.get("channels"), audio.get("sample_rate")) == ("aac", 2, "48000"),
          f"the sound is stereo AAC at 48 kHz: {audio.get('codec_name')}, {audio.get('channels')}, {audio.get('sample_rate')}")
    packets = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "packet=size", "-of", "csv=p=0", path],
                             capture_output=True, check=True, text=True, timeout=PATIENCE).stdout.split()
    rate = sum(int(size) for size in packets) * 8 / 3
    check(rate <= 8e6, f"the picture keeps to the asked bitrate: {rate / 1e6:.1f} Mbit/s")
    samples = decoded_tone(path)
    check(abs(len(samples) - 3 * 48000) <= 0.025 * 48000, f"the sound lasts the render: {len(samples)} samples")
    for name, start, frequency in (("WAV", 0.5, 440), ("AAC", 2, 660)):
        began = tone_onset(samples, 48000, start - 0.25)
        check(began is not None and abs(began - start) <= 0.003,
              f"the {name} clip's tone starts at {start} s: {began}")
        # The inside of the clip: its cycles give the tone, its peak the level.
        part = samples[round((start + 0.1) * 48000):round((start + 0.9) * 48000)]
        crossings = sum(1 for a, b in zip(part, part[1:]) if a < 0 <= b)
        check(abs(crossings - 0.8 * frequency) <= 2 and 0.4 < max(part, default=0) < 0.6,
              f"the {name} clip is heard as its {frequency} Hz tone at half level: {crossings} cycles, peak {max(part, default=0):.2f}")


def ffmpeg_picture(env, name, graph):
    """A PNG made by ffmpeg from a filter graph that gives one picture."""
    path = os.path.join(env["HOME"], name)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-filter_complex", graph, "-frames:v", "1", path], check=True,
                   timeout=PATIENCE)
    with open(path, "rb") as file:
        return file.read()


def frame_colours(path, time, points):
    """[r, g, b] of the file's first frame at or after `time`, at each point."""
    frame = subprocess.run(["ffmpeg", "-v", "error", "-ss", str(time), "-i", path, "-frames:v", "1", "-f", "rawvideo",
                            "-pix_fmt", "rgb24", "-"], capture_output=True, check=True, timeout=PATIENCE).stdout
    return [list(frame[(y * 1920 + x) * 3:(y * 1920 + x) * 3 + 3]) for x, y in points]


def test_render_limits(driver, env, code):
    """Pictures and a clip at the limits render as any others: an 8000 × 8000 picture (red on its
    left, blue on its right) drawn filling the frame, a 1-pixel green picture filling it, and an AAC
    file that cannot be decoded heard as nothing while a tone beside it starts where the timeline
    puts it; every frame is there and the first is a key frame."""
    big = ffmpeg_picture(env, "big.png", "color=red:s=4000x8000[l];color=blue:s=4000x8000[r];[l][r]hstack")
    dot = ffmpeg_picture(env, "dot.png", "color=0x00ff00:s=1x1")
    broken = b"\0\0\0\x18ftypM4A \0\0\0\0M4A mp42isom" + bytes(random.Random(5).randrange(256) for _ in range(4000))
    uploads = {"00-00.png": ("images", big), "00-01.png": ("images", dot), "broken.m4a": ("audio", broken),
               "tone.wav": ("audio", wav_tone(1, 440))}
    clips = [media_clip("big", "image", "main", "00-00.png", 0, 1), media_clip("dot", "image", "main", "00-01.png", 1, 1),
             media_clip("broken", "audio", "audio", "broken.m4a", 0, 2), media_clip("tone", "audio", "audio", "tone.wav", 0.5, 1)]
    scenes = [{"number": n + 1, "key": f"00-0{n}", "start": f"00:0{n}", "end": f"00:0{n + 1}", "duration": 1,
               "text": f"Scene {n + 1}."} for n in range(2)]
    look = {**STILL_SCENE, "motion": {"enabled": True, "mode": "zoom-in", "amount": 0.03, "smooth": True}}
    channels = os.path.join(env["HOME"], "limits")
    # Decoding a picture of 64 million pixels takes this web view seconds, longer than a picture's
    # usual bound while other work loads the machine.
    bounds = {"picture": 240_000, "decode": 30_000, "encoder": 30_000, "request": 60_000}
    result, path = render_in_window(driver, code, channels, uploads, clips, 2, 30, look, scenes, bounds)
    check(path is not None, f"the render with pictures at the limits is stored: {result}")
    if not path:
        return
    probed = json.loads(subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                        "packet=pts_time,flags", "-of", "json", path],
                                       capture_output=True, check=True, timeout=PATIENCE).stdout)["packets"]
    times = [round(float(packet["pts_time"]) * 30) for packet in probed]
    check(times == list(range(60)) and probed[0]["flags"].startswith("K"),
          f"every one of the 60 frames is there once, the first a key frame: {times[:5]}… {len(times)}")
    left, right = frame_colours(path, 0.5, [(480, 540), (1440, 540)])
    check(left[0] > 200 and left[2] < 60 and right[2] > 200 and right[0] < 60,
          f"the 8000 × 8000 picture fills the frame, red beside blue: {left} {right}")
    [centre] = frame_colours(path, 1.5, [(960, 540)])
    check(centre[1] > 200 and centre[0] < 60 and centre[2] < 60, f"the 1-pixel picture fills the frame green: {centre}")
    samples = decoded_tone(path)
    began = tone_onset(samples, 48000, 0.25)
    check(began is not None and abs(began - 0.5) <= 0.003, f"the tone beside the broken clip starts at 0.5 s: {began}")
    quiet = samples[round(0.05 * 48000):round(0.45 * 48000)]
    check(max(map(abs, quiet), default=1) < 0.01, "the clip that cannot be decoded is heard as nothing")


def test_renders(driver, env):
    code = render_module(os.path.join(env["HOME"], "render-module"))
    test_render(driver, env, code)
    test_render_limits(driver, env, code)


@contextlib.contextmanager
def window_session(program, home):
    """The program in an Xvfb of its own under WebKitWebDriver, its page open, with `home` as its
    home; for the benchmarks. Everything it started has ended when the block is left."""
    adopt_descendants()
    env = isolated_env(home)
    xvfb, env["DISPLAY"] = start_xvfb(env)
    try:
        with open(os.path.join(home, "driver.log"), "w") as log:
            driver = WebDriver(env, log)
            # For the benchmark's own xdotool input to the same display.
            driver.env = env
            try:
                driver.start(program)
                open_page(driver)
                yield driver
            finally:
                driver.stop()
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=PATIENCE)
        reap_descendants()


def main():
    mode, program = sys.argv[1], os.path.abspath(sys.argv[2])
    adopt_descendants()
    with tempfile.TemporaryDirectory(prefix="morvane-host-test-") as home:
        env = isolated_env(home)
        xvfb, display = start_xvfb(env)
        env["DISPLAY"] = display
        log_path = os.path.join(home, "driver.log")
        driver = None
        try:
            with open(log_path, "w") as log:
                driver = WebDriver(env, log)
                driver.start(program)
                {"render": test_renders}[mode](driver, env)
        except Exception as error:  # a broken session is one more failure, with the driver's log
            failures.append(f"{type(error).__name__}: {error}")
            print("FAIL", failures[-1])
        finally:
            if driver:
                driver.stop()
            xvfb.terminate()
            xvfb.wait(timeout=PATIENCE)
            reap_descendants()
            with open(log_path, errors="replace") as log:
                output = log.read()
            # A crash as the window closes fails no check; it is a fault all the same.
            if shows_crash(output):
                failures.append("the web process crashed during the tests or as the window closed")
                print("FAIL", failures[-1])
            if failures:
                print("--- driver and program output ---\n" + output[-8000:])
    print(f"{len(failures)} failure(s)" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
