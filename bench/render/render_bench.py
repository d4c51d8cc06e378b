"""What the render benchmarks share: the project they make (speech-like sound, 1920 × 1080 pictures
under the default motion and transitions, subtitles on), a render started in the real window and
watched while it runs (the web process's memory each second, real key presses and clicks, the
longest stretch the page's thread was held), the web view's raw encoder in the same page, and the
stored file read back with ffprobe and ffmpeg."""
import contextlib
import json
import os
import shutil
import subprocess
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "host"))
import window_test  # noqa: E402  (the Xvfb and WebDriver helpers of the window tests)
from harness.desktop import Desktop  # noqa: E402  (on the path window_test sets: the window flows' X input)

FPS = 30
MIB = 1024 * 1024

# The editor's defaults, with subtitles shown.
DEFAULT_LOOK = {
    "subtitleStyle": {"enabled": True, "fontSize": 48, "bottom": 0.08},
    "transitions": {"enabled": True, "type": "crossfade", "duration": 0.5},
    "motion": {"enabled": True, "mode": "zoom-in", "amount": 0.03, "smooth": True},
}

SENTENCES = [
    "The river bends twice before it reaches the old mill.",
    "Нас чекали на світанку біля старого мосту.",
    "Nobody remembered who had planted the orchard.",
    "Вітер приніс запах дощу й свіжоскошеної трави.",
    "By noon the market square was full of voices.",
    "Ми довго йшли вздовж берега, не кажучи ні слова.",
]

# Notes the settings the render configures its video encoder with, so the raw encoder uses the same.
RECORD_CONFIG = """VideoEncoder.prototype.configure = ((configure) => function (config) {
    if (config.width === 1920) window.renderEncoderConfig = { ...config };
    return configure.call(this, config);
})(VideoEncoder.prototype.configure);
return null"""

SETUP_SCRIPT = """return (async (folder, title) => {
    const api = window.morvaneHost.apiBase;
    const json = (method, path, value) => fetch(api + path, { method, headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(value) });
    const form = async (path, fields) => {
        const body = new URLSearchParams(fields);
        const answer = await fetch(api + path, { method: 'POST', body });
        return answer.json();
    };
    const { eulaVersion } = await (await fetch(api + '/settings')).json();
    await json('PUT', '/settings/eula', { version: eulaVersion });
    await json('PUT', '/settings', { baseFolder: folder });
    const channel = await form('/channels', { name: 'Bench' });
    const video = await form('/channels/' + channel.id + '/videos', { title });
    return '/channels/' + channel.id + '/videos/' + video.id;
})(...arguments)"""

# The video's files as the editor lists them, keyed by name.
LIST_SCRIPT = """return (async (apiPath) => {
    const api = window.morvaneHost.apiBase;
    const files = {};
    for (const [route, kind] of [['images', 'image'], ['audio', 'audio']]) {
        const listed = await (await fetch(api + apiPath + '/' + route)).json();
        for (const item of listed.items ?? listed) files[item.name] = { key: kind + ':' + item.id, kind, name: item.name, url: item.url };
    }
    return files;
})(...arguments)"""

# Starts the render without waiting for it; `window.bench` follows it. Every key press and click
# notes when its handler ran and when the next frame after it was drawn, and a timer every 10 ms
# notes how late it ran: the longest time the page's thread was held, before the first frame (the
# encoders' set-up) and while frames are made, apart.
START_SCRIPT = """return (async (code, apiPath, data, duration, fps) => {
    const module = await import(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
    window.benchModule = module;
    const files = new Map(Object.values(data.files).map((file) => [file.key, file]));
    const scene = { ...data, files };
    const bench = window.bench = { progress: [], inputs: [], held: { setup: 0, frames: 0 }, heldAt: {}, result: null, error: null };
    const timings = { frames: 0, drawing: 0, capture: 0, encoding: 0, audio: 0, upload: 0, bytes: 0 };
    bench.timings = timings;
    const noted = (event) => {
        const handled = Date.now();
        const frames = timings.frames;
        requestAnimationFrame(() => bench.inputs.push({ kind: event.type, handled, painted: Date.now(), frames }));
    };
    addEventListener('keydown', noted, true);
    addEventListener('pointerdown', noted, true);
    let last = performance.now();
    bench.timer = setInterval(() => {
        const now = performance.now();
        const phase = timings.frames > 0 ? 'frames' : 'setup';
        if (phase === 'frames') bench.framesFrom ??= Date.now();
        if (now - last - 10 > bench.held[phase]) {
            bench.held[phase] = now - last - 10;
            bench.heldAt[phase] = timings.frames;
        }
        last = now;
    }, 10);
    bench.controller = new AbortController();
    bench.started = Date.now();
    module.renderVideo({ apiUrl: window.morvaneHost.apiBase + apiPath, data: scene, duration, fps,
        signal: bench.controller.signal, onProgress: (p) => bench.progress.push({ ...p, at: Date.now() }), timings })
        .then((file) => { bench.result = file; }, (error) => { bench.error = String(error); })
        .finally(() => { bench.ended = Date.now(); clearInterval(bench.timer); });
    return bench.started;
})(...arguments)"""

POLL_SCRIPT = """const b = window.bench;
return { done: b.ended !== undefined, progress: b.progress.at(-1) ?? null, error: b.error }"""

RESULT_SCRIPT = """const b = window.bench;
return { result: b.result, error: b.error, started: b.started, ended: b.ended, timings: b.timings,
         inputs: b.inputs, held: b.held, heldAt: b.heldAt, framesFrom: b.framesFrom ?? null, progress: b.progress }"""

# The web view's encoder alone: frames of a picture zooming as the render zooms it, made from a
# canvas before the clock starts (frames made from buffers come out of this encoder as garbage),
# fed with the render's own encoder settings and a queue as deep as the render keeps.
RAW_ENCODER = """return (async (url, frames, fps) => {
    const width = 1920, height = 1080, distinct = 20;
    const canvas = document.createElement('canvas');
    canvas.width = width; canvas.height = height;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    const bitmap = await createImageBitmap(await (await fetch(url)).blob());
    const ready = [];
    for (let i = 0; i < distinct; i++) {
        const s = 1 + 0.03 * i / (2 * fps);
        context.drawImage(bitmap, -width * (s - 1) / 2, -height * (s - 1) / 2, width * s, height * s);
        ready.push(new VideoFrame(canvas, { timestamp: 0 }));
    }
    bitmap.close();
    // Back and forth through them, so that the picture keeps zooming slowly in or out.
    const at = (i) => { const k = i % (2 * distinct - 2); return k < distinct ? k : 2 * distinct - 2 - k; };
    let kept = 0, failure = null;
    const encoder = new VideoEncoder({ output: () => kept++, error: (error) => { failure = String(error); } });
    encoder.configure(window.renderEncoderConfig);
    const began = performance.now();
    for (let i = 0; i < frames; i++) {
        const frame = new VideoFrame(ready[at(i)], { timestamp: Math.round(i * 1e6 / fps), duration: Math.round(1e6 / fps) });
        encoder.encode(frame, { keyFrame: i % (2 * fps) === 0 });
        frame.close();
        while (encoder.encodeQueueSize > 2) await new Promise((done) => encoder.addEventListener('dequeue', done, { once: true }));
    }
    await encoder.flush();
    encoder.close();
    for (const frame of ready) frame.close();
    return { fps: frames * 1000 / (performance.now() - began), kept, failure, config: window.renderEncoderConfig };
})(...arguments)"""

# The export stage's own frames for the given times, as PNG addresses.
STAGE_FRAMES = """return (async (data, times) => {
    const files = new Map(Object.values(data.files).map((file) => [file.key, file]));
    return window.benchModule.stageFrames({ ...data, files }, times);
})(...arguments)"""


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, timeout=window_test.PATIENCE * 4, **kwargs)


def make_pictures(folder, count):
    """`count` photo-like 1920 × 1080 JPEG pictures (soft colour fields, fractal detail and fine
    grain), named 0001.jpg and on (their names without the extension are given); a quarter are drawn and the rest are their mirror images in other hues."""
    os.makedirs(folder, exist_ok=True)
    distinct = (count + 3) // 4
    looks = ["null", "hflip,hue=h=90", "vflip,hue=h=180", "hflip,vflip,hue=h=270"]
    graph = (f"[0][1]blend=all_mode=overlay:all_opacity=0.5,noise=alls=8:allf=u,gblur=sigma=0.6,split=4"
             + "".join(f"[s{i}]" for i in range(4)) + ";"
             + ";".join(f"[s{i}]{look}[o{i}]" for i, look in enumerate(looks)))
    outputs = []
    for i in range(4):
        outputs += ["-map", f"[o{i}]", "-frames:v", str(distinct), "-q:v", "3", os.path.join(folder, f"v{i}-%04d.jpg")]
    run("ffmpeg", "-v", "error", "-y",
        "-f", "lavfi", "-i", f"gradients=s=1920x1080:r=1:n=6:speed=0.05:seed={count}",
        "-f", "lavfi", "-i", f"mandelbrot=s=1920x1080:r=1:maxiter=500:start_x=-0.7436:start_y=0.1318:start_scale=1.5"
                             f":end_scale=0.0005:end_pts={distinct}",
        "-filter_complex", graph, *outputs)
    names = []
    for n in range(count):
        name = f"{n + 1:04d}"
        os.rename(os.path.join(folder, f"v{n % 4}-{n // 4 + 1:04d}.jpg"), os.path.join(folder, name + ".jpg"))
        names.append(name)
    return names


def speech_wav(path, seconds, rate=24000):
    """Speech-like sound: a voice of gliding pitch with its harmonics, in syllables of about a
    third of a second, in phrases with pauses between them; mono 16-bit PCM as a voice-over gives."""
    pitch = "(150+40*sin(2*PI*0.7*t))"
    voice = f"(0.6*sin(2*PI*{pitch}*t)+0.3*sin(4*PI*{pitch}*t)+0.1*sin(6*PI*{pitch}*t))"
    expression = f"0.5*{voice}*pow(abs(sin(2*PI*3.3*t)),2)*gt(mod(t,3.1),0.6)"
    run("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", f"aevalsrc='{expression}':s={rate}:d={seconds}",
        "-ac", "1", "-c:a", "pcm_s16le", path)


def video_folder(channels):
    for root, folders, _ in os.walk(channels):
        for name in folders:
            if name.startswith("1. "):
                return os.path.join(root, name)
    raise RuntimeError("the video's folder was not made")


def media_clip(clip_id, kind, track, file, start, duration):
    return window_test.media_clip(clip_id, kind, track, file, start, duration)


def subtitles(seconds, every=3.5):
    """Timed sentences one after another through the whole length."""
    count = max(1, round(seconds / every))
    step = seconds / count
    return [{"number": i + 1, "text": SENTENCES[i % len(SENTENCES)], "start": i * step, "end": (i + 1) * step,
             "timed": True} for i in range(count)]


def project(files, pictures, seconds, sound="speech"):
    """SceneData for the page: the pictures back to back on the main track through `seconds`, the
    sound under them from 0, subtitles on."""
    step = seconds / len(pictures)
    clips = [media_clip(f"p{i}", "image", "main", files[name]["key"], i * step, step) for i, name in enumerate(pictures)]
    clips.append(media_clip("voice", "audio", "audio", files[sound]["key"], 0, seconds))
    return {**DEFAULT_LOOK, "clips": clips, "files": files, "subtitles": subtitles(seconds)}


def descendants(root):
    """Every process below `root`, by its parent links in /proc."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    parents[int(entry)] = int(stat.read().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                pass
    found, frontier = set(), {root}
    while frontier:
        frontier = {pid for pid, parent in parents.items() if parent in frontier} - found
        found |= frontier
    return found


def resident(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) * 1024
    except OSError:
        pass
    return None


def web_process():
    """The page's web process: the largest WebKitWebProcess among this benchmark's processes."""
    best = None
    for pid in descendants(os.getpid()):
        try:
            with open(f"/proc/{pid}/comm") as comm:
                if not comm.read().startswith("WebKitWebProces"):
                    continue
        except OSError:
            continue
        size = resident(pid) or 0
        if best is None or size > best[1]:
            best = (pid, size)
    return best and best[0]


class Watch:
    """While a render runs: the web process's resident memory once a second, and a real key press
    or click every half second, each noted with the moment it was sent."""

    def __init__(self, env, driver, with_input=True):
        self.env, self.driver, self.with_input = env, driver, with_input
        self.samples, self.sent = [], []
        self.stop = threading.Event()
        self.pid = web_process()
        self.input_thread = None

    def start(self):
        self.began = time.time()
        threading.Thread(target=self.sample, daemon=True).start()
        if self.with_input:
            ids = Desktop(self.env).windows()
            rect = self.driver.call("GET", self.driver.path("/window/rect"))
            self.xdotool("windowfocus", "--sync", ids[0])
            # A corner of the page with nothing to press on.
            self.xdotool("mousemove", "--sync", rect["x"] + 6, rect["y"] + rect["height"] - 6)
            self.input_thread = threading.Thread(target=self.press, daemon=True)
            self.input_thread.start()

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, timeout=window_test.PATIENCE, check=True)

    def sample(self):
        while not self.stop.is_set():
            size = resident(self.pid)
            if size is not None:
                self.samples.append((time.time() - self.began, size))
            self.stop.wait(1)

    def press(self):
        turn = 0
        while not self.stop.wait(0.5):
            kind = "keydown" if turn % 2 == 0 else "pointerdown"
            self.sent.append((kind, time.time() * 1000))
            self.xdotool("key", "shift") if kind == "keydown" else self.xdotool("click", "1")
            turn += 1

    def end(self):
        self.stop.set()
        if self.input_thread:
            self.input_thread.join()


@contextlib.contextmanager
def busy_cores(busy):
    """Every core kept busy by a process of our own while the block runs, when `busy`."""
    spinners = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(os.cpu_count() if busy else 0)]
    try:
        yield
    finally:
        for spinner in spinners:
            spinner.kill()
            spinner.wait()


def render_watched(driver, env, code, api_path, data, seconds, with_input=True):
    """Renders `data` in the page while a Watch runs; gives the page's account and the Watch."""
    watch = Watch(env, driver, with_input)
    driver.run(START_SCRIPT, code, api_path, data, seconds, FPS)
    watch.start()
    while True:
        state = driver.run(POLL_SCRIPT)
        if state["done"]:
            break
        time.sleep(1)
    watch.end()
    return driver.run(RESULT_SCRIPT), watch


def trend_growth(samples, after):
    """Growth from `after` seconds to the last sample by the least-squares line through them."""
    points = [(t, size) for t, size in samples if t >= after]
    if len(points) < 2:
        return 0.0
    n = len(points)
    mean_t = sum(t for t, _ in points) / n
    mean_s = sum(s for _, s in points) / n
    slope = sum((t - mean_t) * (s - mean_s) for t, s in points) / max(1e-9, sum((t - mean_t) ** 2 for t, _ in points))
    return slope * (points[-1][0] - points[0][0])


def input_delays(account, watch):
    """For each input sent: milliseconds until its handler ran and until the frame after it was
    drawn, and whether it was sent while frames were made."""
    delays = []
    frames_from = account.get("framesFrom") or float("inf")
    for kind in ("keydown", "pointerdown"):
        sent = [at for k, at in watch.sent if k == kind]
        seen = [entry for entry in account["inputs"] if entry["kind"] == kind]
        for at, entry in zip(sent, seen):
            delays.append((kind, entry["handled"] - at, entry["painted"] - at, at >= frames_from, entry.get("frames")))
    return delays


def held_where(account, making):
    """After how many frames the page's thread was held longest, while frames are made."""
    if not making or "frames" not in account.get("heldAt", {}):
        return ""
    done, total = account["heldAt"]["frames"], account["timings"]["frames"]
    return f" (after frame {done} of {total}{', in the finishing' if done >= total else ''})"


def responsiveness_lines(account, watch, aim_ms):
    """The inputs answered while frames were made against `aim_ms`, and those of the set-up beside."""
    delays = input_delays(account, watch)
    lines = []
    for making, what in ((True, "while frames are made"), (False, "before the first frame")):
        part = [d for d in delays if d[3] == making]
        held = account["held"]["frames" if making else "setup"]
        if not part:
            lines.append(f"no key press or click {what}; the page's thread held at most {held:.0f} ms")
            continue
        worst = max(part, key=lambda d: d[1])
        after = f" after frame {worst[4]}" if making and worst[4] is not None else ""
        line = f"{len(part)} key presses and clicks {what}, the slowest handled (a {worst[0]}{after})"
        lines.append((ratio_line(line, worst[1], aim_ms, " ms", at_least=False) if making else f"{line}: {worst[1]:.0f} ms")
                     + f"; the next frame drawn within {max(d[2] for d in part):.0f} ms; "
                     f"the page's thread held at most {held:.0f} ms" + held_where(account, making))
    return lines


def probe(path, *entries, stream="v"):
    out = run("ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", ",".join(entries), "-of", "json", path,
              text=True).stdout
    return json.loads(out)


def file_figures(path):
    """Frame count, key frame times, the video's bitrate and its colour matrix."""
    packets = probe(path, "packet=size,pts_time,flags")["packets"]
    stream = probe(path, "stream=nb_frames,duration,color_space,color_range,profile")["streams"][0]
    duration = float(stream["duration"])
    return {
        "frames": len(packets),
        "keys": [round(float(p["pts_time"]), 3) for p in packets if p["flags"].startswith("K")],
        "bitrate": sum(int(p["size"]) for p in packets) * 8 / duration,
        "matrix": stream.get("color_space", "unknown"),
        "range": stream.get("color_range", "unknown"),
        "profile": stream.get("profile"),
    }


def frame_psnr(path, frame, reference_png, matrix):
    """PSNR of frame `frame` of the file against a stage frame, both in the file's own 4:2:0 format
    (the stage frame converted with the file's colour matrix): (Y, mean over the three planes)."""
    matrix = {"bt709": "bt709", "smpte170m": "bt601", "bt470bg": "bt601"}.get(matrix, "bt709")
    graph = (f"[0:v]select='eq(n\\,{frame})',setpts=N/TB,format=yuv420p[file];"
             f"[1:v]scale=out_color_matrix={matrix}:out_range=tv,format=yuv420p,setpts=N/TB[stage];"
             f"[file][stage]psnr")
    out = run("ffmpeg", "-v", "info", "-i", path, "-i", reference_png, "-lavfi", graph, "-frames:v", "1", "-f", "null", "-",
              text=True).stderr
    line = next(line for line in out.splitlines() if "PSNR y:" in line)
    fields = dict(part.split(":") for part in line.split("]")[-1].split() if ":" in part)
    return float(fields["y"]), float(fields["average"])


def decode_png(data_url, path):
    import base64
    with open(path, "wb") as file:
        file.write(base64.b64decode(data_url.split(",", 1)[1]))


def render_module(home):
    return window_test.render_module(os.path.join(home, "render-module"))


def ratio_line(what, value, limit, unit="", at_least=True):
    ratio = (limit / value if at_least else value / limit) if value else float("inf")
    sign = ">=" if at_least else "<="
    return f"{what}: {value:.2f}{unit}, aim {sign} {limit}{unit}, ratio {ratio:.3f}"


def clean(folder):
    shutil.rmtree(folder, ignore_errors=True)


def make_video(driver, home, pictures, seconds, distinct=None):
    """A video in a fresh channels folder holding `pictures` pictures (`distinct` of them drawn, the
    rest linked to those) and `seconds` of speech-like sound; gives its API path, the channels
    folder, the picture names and the files as the editor lists them."""
    channels = os.path.join(home, "channels")
    os.makedirs(channels)
    api_path = driver.run(SETUP_SCRIPT, channels, "Bench")
    folder = video_folder(channels)
    images = os.path.join(folder, "images")
    drawn = make_pictures(images, min(pictures, distinct or pictures))
    names = list(drawn)
    for n in range(len(drawn), pictures):
        name = f"{n + 1:04d}"
        os.link(os.path.join(images, drawn[n % len(drawn)] + ".jpg"), os.path.join(images, name + ".jpg"))
        names.append(name)
    speech_wav(os.path.join(folder, "speech.wav"), seconds)
    return api_path, channels, names, driver.run(LIST_SCRIPT, api_path)
