#!/usr/bin/env python3
"""Starts a real window-host program under its own Xvfb and drives it with WebKitWebDriver.

window_test.py window <build/bin/morvane> <drag source>    the program: window, assets, api, drops, refusals
window_test.py audio <build/bin/morvane> <drag source>    the audio step: desktop drops, a join, blob: players
window_test.py sizes <morvane-host-probe>    large bodies and answers through the api scheme
window_test.py render <build/bin/morvane>    a render with sound through the render module, read back with ffprobe
"""
import base64
import contextlib
import ctypes
import itertools
import json
import math
import os
import random
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request
import zlib
from pathlib import Path

MIB = 1024 * 1024
# How long any one step may take. Every wait below ends as soon as its condition holds, so
# this only matters on a machine busy with other builds, where a page load can take minutes.
PATIENCE = 300
failures = []
drag_source = None


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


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


def wait_until(condition, pause=0.2):
    """Polls `condition` until it gives a true value or PATIENCE runs out; gives its last value."""
    deadline = time.monotonic() + PATIENCE
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(pause)


class LineReader:
    """Collects a child's output lines on a thread of its own."""

    def __init__(self, stream):
        self.lines = []
        threading.Thread(target=lambda: self.lines.extend(line.strip() for line in stream), daemon=True).start()

    def seen(self, line):
        return line in self.lines


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def start_xvfb(env):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    os.close(write_end)
    with os.fdopen(read_end) as display:
        number = display.readline().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


class WebDriver:
    def __init__(self, env, log):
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

    def run(self, script, *args):
        return self.call("POST", self.path("/execute/sync"), {"script": script, "args": list(args)})

    def stop(self):
        if self.session:
            try:
                self.call("DELETE", self.path(""))
            except (OSError, RuntimeError):
                pass
        self.process.terminate()
        self.process.wait(timeout=PATIENCE)


def window_ids(env, name="^Morvane$"):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=env, capture_output=True, text=True)
    return found.stdout.split()


def open_page(driver):
    driver.call("POST", driver.path("/url"), {"url": "app://localhost/"})
    driver.run("return new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)))")


def test_window(driver, env):
    open_page(driver)
    check(driver.call("GET", driver.path("/url")) == "app://localhost/", "the page is app://localhost/")
    check(driver.call("GET", driver.path("/title")) == "Morvane", "the entry page's title is Morvane")

    page = driver.run("""return (async (patience) => {
        const script = document.querySelector('script[type="module"]');
        for (const end = Date.now() + patience; Date.now() < end && !document.body.innerText.includes('Morvane');)
            await new Promise(done => setTimeout(done, 100));
        const module = await fetch(script.src);
        const route = await fetch('/channels/abc/videos/def');
        return { src: script.src, text: document.body.innerText,
                 moduleType: module.headers.get('content-type'), routeType: route.headers.get('content-type'),
                 fonts: [...document.fonts].length };
    })(arguments[0])""", (PATIENCE - 30) * 1000)
    check(page["src"].startswith("app://localhost/assets/") and page["src"].endswith(".js"),
          "the interface's module comes from the asset table: " + page["src"])
    check(page["moduleType"] == "text/javascript", "modules are served as text/javascript")
    check(page["routeType"] == "text/html", "an interface route is answered with the entry page")
    check("Morvane" in page["text"], "the interface shows the product name")

    rect = driver.call("GET", driver.path("/window/rect"))
    check((rect["width"], rect["height"]) == (1440, 900), f"the window opens at 1440 x 900: {rect}")
    ids = window_ids(env)
    check(len(ids) == 1, "one window named Morvane")
    if ids:
        def resize(width, height, expected):
            subprocess.run(["xdotool", "windowsize", ids[0], str(width), str(height)], env=env, timeout=PATIENCE)
            inner = lambda: driver.run("return [window.innerWidth, window.innerHeight]")
            wait_until(lambda: inner() == expected)
            return inner()
        inner = resize(1000, 700, [1000, 700])
        check(inner == [1000, 700], f"the window can be resized: {inner}")
        inner = resize(500, 400, [900, 600])
        check(inner == [900, 600], f"the page is never smaller than 900 x 600: {inner}")

    # Without GStreamer warmed up first, this kills the web process and the next call fails.
    encoder = driver.run("""return VideoEncoder.isConfigSupported({ codec: 'avc1.640028', width: 1920, height: 1080 })
        .then(answer => answer.supported)""")
    check(encoder is True and driver.run("return 1 + 1") == 2, "the first VideoEncoder use leaves the page alive")

    host = driver.run("return { label: window.morvaneHost.label, apiBase: window.morvaneHost.apiBase }")
    check(host == {"label": "main", "apiBase": "api://localhost"}, f"the host object: {host}")
    # Xvfb has no GPU: the media stack lists no hardware H.264 encoder.
    encoders = driver.run("""const listed = window.morvaneHost.hardwareEncoders;
        return { frozen: Object.isFrozen(listed), names: [...listed] }""")
    check(encoders == {"frozen": True, "names": []}, f"the host lists no hardware encoder here: {encoders}")

    api = driver.run("""return (async () => {
        const put = await fetch(window.morvaneHost.apiBase + '/settings/language', {
            method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ language: 'uk' }) });
        const settings = await (await fetch(window.morvaneHost.apiBase + '/settings')).json();
        return { status: put.status, language: settings.language };
    })()""")
    check(200 <= api["status"] < 300 and api["language"] == "uk",
          f"an api call with a body reaches the backend: {api}")

    refusals = driver.run("""return (async () => {
        const outcome = (promise) => promise.then(value => 'resolved ' + JSON.stringify(value), error => 'rejected ' + error.message);
        return {
            setTitle: await outcome(window.morvaneHost.invoke('setTitle', { title: 'x' })),
            message: await outcome(window.morvaneHost.invoke('message', { message: 'x' })),
            plainWeb: await outcome(window.morvaneHost.invoke('openAddress', { url: 'http://ko-fi.com/x' })),
            otherHost: await outcome(window.morvaneHost.invoke('openAddress', { url: 'https://example.com/' })),
            otherWindow: await outcome(window.morvaneHost.invoke('closeWindow', { label: 'other' })),
        };
    })()""")
    for name, outcome in refusals.items():
        check(outcome.startswith("rejected"), f"host operation refused ({name}): {outcome}")

    test_symbols_face(driver)
    test_desktop_drop(driver, env)
    test_folder_dialog(driver, env)
    test_card_drag(driver, env)
    test_close_with_unsaved_edits(driver, env)
    open_page(driver)

    driver.run("window.location.href = 'https://example.com/'; return null")
    time.sleep(1)
    check(driver.call("GET", driver.path("/url")) == "app://localhost/", "navigation away is refused")
    opened = driver.run("return window.open('https://example.com/') === null")
    check(opened, "new windows are refused")

    # Called after the script has answered the driver, or the window may go before the answer.
    driver.run("setTimeout(() => window.morvaneHost.invoke('closeWindow', { label: 'main' }), 300); return null")
    check(wait_until(lambda: not window_ids(env)), "closing the window ends the program")
    driver.session = None


def drag_files(env, paths, target, arrived):
    """Drags files from another application's window with real X input and drops them at the
    screen point `target`; waits until `arrived()` holds or the drag was cancelled."""
    source = subprocess.Popen([drag_source, *paths], env=env, stdout=subprocess.PIPE, text=True)
    reports = LineReader(source.stdout)
    try:
        wait_until(lambda: window_ids(env, "^drag source$"))
        xdotool = lambda *args: subprocess.run(["xdotool", *args], env=env, timeout=PATIENCE)
        # The source's window covers the screen's corner; the drop lands on the page beside it.
        xdotool("mousemove", "--sync", "100", "100")
        xdotool("mousedown", "1")
        for step in range(1, 21):
            x = 100 + (target[0] - 100) * step // 20
            y = 100 + (target[1] - 100) * step // 20
            xdotool("mousemove", "--sync", str(x), str(y))
            time.sleep(0.05)
        # Released before the page's drop target has answered, the drag would end with no drop;
        # meanwhile the pointer moves a pixel to and fro, so that the source asks again.
        offsets = itertools.cycle(["1", "-1"])

        def accepted():
            if reports.seen("accepted"):
                return True
            xdotool("mousemove_relative", "--", next(offsets), "0")
            return False
        check(wait_until(accepted, pause=0.5), f"the page's drop target accepts the drag: {reports.lines}")
        xdotool("mouseup", "1")
        wait_until(lambda: arrived() or reports.seen("cancelled"))
    finally:
        source.kill()
        source.wait()


def test_symbols_face(driver):
    """The bundled face that draws the signs Onest lacks is served as a font and drawn."""
    face = driver.run(r"""return (async () => {
        const sources = [];
        for (const sheet of document.styleSheets)
            for (const rule of sheet.cssRules)
                if (rule instanceof CSSFontFaceRule && rule.style.getPropertyValue('font-family').includes('Morvane Symbols'))
                    sources.push(rule.style.getPropertyValue('src').match(/url\("?([^")]+)"?\)/)[1]);
        const types = await Promise.all(sources.map(async (source) =>
            (await fetch(new URL(source, location.href))).headers.get('content-type')));
        const faces = (await document.fonts.load('32px "Morvane Symbols"', '\uFF0B\u{1F648}\u{1F441}\u2715\u2699'))
            .map((loaded) => loaded.status);
        const canvas = document.createElement('canvas');
        canvas.width = canvas.height = 40;
        const context = canvas.getContext('2d');
        context.font = '32px "Morvane Symbols"';
        context.fillText('\u{1F648}', 2, 34);
        const pixels = context.getImageData(0, 0, 40, 40).data;
        let coloured = 0;
        for (let i = 0; i < pixels.length; i += 4)
            if (pixels[i + 3] && Math.abs(pixels[i] - pixels[i + 2]) > 40) coloured += 1;
        return { types, faces, coloured };
    })()""")
    check(face["types"] == ["font/woff2", "font/woff2"], f"the symbols face is served as font/woff2: {face['types']}")
    check(face["faces"] == ["loaded", "loaded"], f"both files of the symbols face load: {face['faces']}")
    check(face["coloured"] > 50, f"the monkey is drawn in colour: {face['coloured']} coloured pixels")


def test_desktop_drop(driver, env):
    """A file dragged from another application, with real X input, reaches the page as a file."""
    driver.run("""window.hostDrops = [];
        window.addEventListener('morvane-host-drop', (event) => window.hostDrops.push(event.detail));
        document.addEventListener('drop', (event) => {
            const file = event.dataTransfer.files[0];
            window.pageDrop = { count: event.dataTransfer.files.length, name: file.name, size: file.size };
        }, { capture: true });
        return null""")
    path = os.path.join(env["HOME"], "take 1.wav")
    with open(path, "wb") as file:
        file.write(b"RIFF" + bytes(range(100)))
    drag_files(env, [path], (100 + 20 * 35, 100 + 20 * 15),
               lambda: driver.run("return window.pageDrop || null") is not None)
    dropped = driver.run("return window.pageDrop || null")
    check(dropped == {"count": 1, "name": "take 1.wav", "size": 104}, f"a desktop drop reaches the page as the file: {dropped}")
    again = driver.run("""return window.hostDrops.length === 0 ? 'no drop'
        : fetch(window.hostDrops[0].files[0].url).then(r => 'read ' + r.status, () => 'refused')""")
    check(again == "refused", f"a dropped file is handed over once: {again}")


def wav_file(rate, channels, samples):
    """A 16-bit PCM WAV of `samples` (-1..1, the channels interleaved)."""
    data = struct.pack(f"<{len(samples)}h", *(round(value * 32767) for value in samples))
    return (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate,
            rate * channels * 2, channels * 2, 16) + b"data" + struct.pack("<I", len(data)) + data)


def wav_bytes(rate, channels, frames, level):
    """A 16-bit PCM WAV whose every sample is `level` (-1..1)."""
    return wav_file(rate, channels, [level] * (frames * channels))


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


def wait_for(driver, script, timeout=PATIENCE):
    deadline = time.monotonic() + timeout
    while True:
        value = driver.run(script)
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.2)


def test_audio_step(driver, env):
    """Two audio files dragged from the desktop onto the audio step are uploaded, joined into one WAV
    through the api scheme, and played from blob: addresses."""
    open_page(driver)
    channels = os.path.join(env["HOME"], "channels")
    os.makedirs(channels)
    made = driver.run("""return (async (folder) => {
        const api = window.morvaneHost.apiBase;
        const json = (method, path, value) => fetch(api + path, { method, headers: { 'Content-Type': 'application/json' },
            body: JSON.stringify(value) });
        const form = async (method, path, fields) => {
            const body = new FormData();
            for (const [name, value] of Object.entries(fields)) body.append(name, value);
            return (await fetch(api + path, { method, body })).json();
        };
        const { eulaVersion } = await (await fetch(api + '/settings')).json();
        await json('PUT', '/settings/eula', { version: eulaVersion });
        await json('PUT', '/settings', { baseFolder: folder });
        const channel = await form('POST', '/channels', { name: 'Desktop' });
        const video = await form('POST', '/channels/' + channel.id + '/videos', { title: 'Dropped' });
        await form('PATCH', '/channels/' + channel.id + '/videos/' + video.id,
            { title: 'Dropped', script: 'Hello.', transcript: '[00:00.2] Hello.' });
        return { channel: channel.id, video: video.id };
    })(arguments[0])""", channels)
    driver.call("POST", driver.path("/url"), {"url": f"app://localhost/channels/{made['channel']}/videos/{made['video']}/edit?tab=audio"})
    zone = wait_for(driver, """const text = [...document.querySelectorAll('#panel-audio p')].find(p => p.textContent.startsWith('Drop audio files'));
        if (!text) return null;
        const box = text.parentElement.getBoundingClientRect();
        return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };""")
    check(zone is not None, "the audio step shows its drop zone")
    if not zone:
        return

    # 0.5 s of mono at 16 kHz and 0.25 s of stereo at 44.1 kHz: 22,050 and 11,025 frames when joined.
    takes = [("take 1.wav", wav_bytes(16000, 1, 8000, 0.25)), ("take 2.wav", wav_bytes(44100, 2, 11025, -0.5))]
    paths = []
    for name, data in takes:
        paths.append(os.path.join(env["HOME"], name))
        with open(paths[-1], "wb") as file:
            file.write(data)
    listed = """return [...document.querySelectorAll('#panel-audio li')]
        .filter(row => [...row.querySelectorAll('button')].some(b => b.textContent === 'Delete'))
        .map(row => row.querySelector('span[title]').textContent)"""
    rect = driver.call("GET", driver.path("/window/rect"))
    drag_files(env, paths, (rect["x"] + zone["x"], rect["y"] + zone["y"]), lambda: len(driver.run(listed)) == 2)
    names = driver.run(listed)
    check(names == ["take 1", "take 2"], f"both dropped files are uploaded and listed: {names}")
    errors = driver.run("return [...document.querySelectorAll('#panel-audio [role=alert]')].map(a => a.textContent)")
    check(errors == [], f"the drop leaves no error: {errors}")

    driver.run("""[...document.querySelectorAll('#panel-audio button')].find(b => b.textContent === 'Merge audio').click();
        return null""")
    built = wait_for(driver, """return [...document.querySelectorAll('#panel-audio p')].map(p => p.textContent)
        .find(text => text.startsWith('Built from:')) || null""")
    check(built == "Built from: take 1 + take 2", f"the join is stored: {built!r}")
    joined = find_file(channels, "Обʼєднане аудіо.wav")
    check(joined is not None, "the joined WAV is in the video folder")
    if joined:
        with open(joined, "rb") as file:
            data = file.read()
        riff, fmt_code, count, rate, bits, size = (struct.unpack_from("<I", data, 4)[0], *struct.unpack_from("<HHI", data, 20),
                                                   struct.unpack_from("<H", data, 34)[0], struct.unpack_from("<I", data, 40)[0])
        # The sum of the tracks as this web view decodes them at 44.1 kHz.
        frames = driver.run("""return (async (base) => {
            const tracks = await (await fetch(base + '/audio')).json();
            const context = new OfflineAudioContext(1, 1, 44100);
            let frames = 0;
            for (const track of tracks.filter(t => t.source === 'original'))
                frames += (await context.decodeAudioData(await (await fetch(track.url)).arrayBuffer())).length;
            return frames;
        })(arguments[0])""", f"api://localhost/channels/{made['channel']}/videos/{made['video']}")
        check((data[:4], fmt_code, count, rate, bits) == (b"RIFF", 1, 2, 44100, 16),
              f"the joined WAV is 16-bit stereo PCM at 44.1 kHz: {(data[:4], fmt_code, count, rate, bits)}")
        check(frames > 33000 and (riff, size, len(data)) == (36 + frames * 4, frames * 4, 44 + frames * 4),
              f"its frames are the sum of the tracks' ({frames}): {(riff, size, len(data))}")

        # The joined track is now the transcription track: the page reads its length from the
        # file's header, and the last scene ends there, to the tenth.
        last_end = wait_for(driver, """const scenes = JSON.parse(document.querySelector('input[name=scenes]').value);
            return scenes.length && scenes[scenes.length - 1].end""")
        tenths = int(frames / 44100 * 10 + 0.5)
        check(last_end == f"00:00.{tenths}", f"the scene list ends with the joined track: {last_end!r}")

    # Every player starts from its own button, pressed with real X input as the web view lets
    # only a user's gesture start a player; its file is fetched then into a blob: address.
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        button = driver.run("""const button = document.querySelector('#panel-audio button[aria-label]');
            if (!button) return null;
            button.dataset.pressed = '1';
            button.scrollIntoView({ block: 'center' });
            const box = button.getBoundingClientRect();
            return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];""")
        if not button:
            break
        # Not --sync: a button scrolled to the middle may sit where the pointer already is.
        subprocess.run(["xdotool", "mousemove", str(rect["x"] + button[0]), str(rect["y"] + button[1]),
                        "sleep", "0.2", "click", "1"], env=env, timeout=PATIENCE)
        # The button goes once its player has the file.
        wait_for(driver, "return !document.querySelector('#panel-audio [data-pressed]')", timeout=10)
    players = wait_for(driver, """const players = [...document.querySelectorAll('#panel-audio audio')];
        if (players.some(p => !p.src || p.readyState < 1 && !p.error)) return null;
        return players.map(p => ({ blob: p.src.startsWith('blob:'), error: p.error && p.error.code,
                                   duration: Math.round(p.duration * 100) / 100 }))""")
    check(players is not None and len(players) == 3 and all(p["blob"] and p["error"] is None for p in players),
          f"the joined track and both takes load from blob: addresses: {players}")
    durations = sorted(p["duration"] for p in players or [])
    check(durations == [0.25, 0.5, 0.75], f"the players read the tracks' lengths: {durations}")
    playing = wait_for(driver, """const players = [...document.querySelectorAll('#panel-audio audio')];
        return players.length > 0 && players.every(p => !p.paused && p.currentTime > 0 || p.ended)""")
    states = driver.run("""return [...document.querySelectorAll('#panel-audio audio')].map(p => ({ paused: p.paused,
        time: p.currentTime, ended: p.ended, ready: p.readyState, error: p.error && p.error.message }))""")
    check(playing is True, f"the players play: {states}")
    test_close_request(driver, env, made)


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_window_close(env, window):
    """Asks a window to close as a window manager does: a WM_DELETE_WINDOW client message."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(env["DISPLAY"].encode())
    check(display is not None, "the test reaches the X server")
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = int(window)
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", False)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", False)
    x11.XSendEvent(display, int(window), False, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def test_close_request(driver, env, made):
    """A close from the window manager with unsaved changes asks first and Cancel keeps the window;
    once nothing is unsaved it closes the program. Ends the session."""
    driver.call("POST", driver.path("/url"), {"url": f"app://localhost/channels/{made['channel']}/videos/{made['video']}/edit"})
    field = wait_for(driver, """const input = document.querySelector('input[name=title]');
        if (!input) return null;
        const box = input.getBoundingClientRect();
        return { x: Math.round(box.right - 20), y: Math.round(box.top + box.height / 2) };""")
    ids = window_ids(env)
    check(field is not None and len(ids) == 1, f"the title step is shown in one window: {field} {ids}")
    if not field or len(ids) != 1:
        return
    rect = driver.call("GET", driver.path("/window/rect"))
    xdotool = lambda *args: subprocess.run(["xdotool", *map(str, args)], env=env, timeout=PATIENCE)
    # Typed with real input, as a user edits.
    xdotool("mousemove", "--sync", rect["x"] + field["x"], rect["y"] + field["y"])
    xdotool("click", "1")
    xdotool("key", "End", "x")
    title = "return document.querySelector('input[name=title]').value"
    check(wait_for(driver, title + " === 'Dropped' + 'x'") is True, "the title is edited with real keys")

    send_window_close(env, ids[0])
    question = wait_for(driver, """const dialog = document.querySelector('[role=dialog]');
        return dialog && dialog.textContent""")
    check(bool(question) and "unsaved" in question, f"closing with unsaved changes asks first: {question!r}")
    driver.run("""[...document.querySelectorAll('[role=dialog] button')].find(b => b.textContent === 'Cancel').click();
        return null""")
    kept = wait_for(driver, "return !document.querySelector('[role=dialog]') && " + title[len("return "):])
    check(kept == "Droppedx" and window_ids(env) == ids, f"Cancel keeps the window and the edit: {kept!r}")

    xdotool("click", "1")
    xdotool("key", "End", "BackSpace")
    check(wait_for(driver, title + " === 'Dropped'") is True, "the edit is undone")
    send_window_close(env, ids[0])
    check(wait_until(lambda: not window_ids(env)), "with nothing unsaved the close ends the window")


def test_folder_dialog(driver, env):
    """The folder dialog opens with the page's title and a cancel answers null."""
    driver.run("""window.folderChoice = 'pending';
        window.morvaneHost.invoke('chooseFolder', { title: 'Pick the channels folder', defaultPath: '/tmp' })
            .then(value => { window.folderChoice = value; }, error => { window.folderChoice = 'rejected ' + error.message; });
        return null""")
    dialog = wait_until(lambda: window_ids(env, "^Pick the channels folder$"), pause=0.3)
    check(len(dialog) == 1, "the folder dialog opens with the page's title")
    if dialog:
        subprocess.run(["xdotool", "windowfocus", "--sync", dialog[0]], env=env, timeout=PATIENCE)
        subprocess.run(["xdotool", "key", "Escape"], env=env, timeout=PATIENCE)
    wait_until(lambda: driver.run("return window.folderChoice") != "pending")
    choice = driver.run("return window.folderChoice")
    check(choice is None, f"a cancelled folder dialog answers null: {choice!r}")


def test_card_drag(driver, env):
    """A channel card dragged with real X input: the desktop drop target leaves the page's own drag alone."""
    folder = os.path.join(env["HOME"], "Channels")
    os.makedirs(folder)
    names = driver.run("""return (async (folder) => {
        const api = window.morvaneHost.apiBase;
        const json = (method, path, value) => fetch(api + path, {
            method, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(value) });
        const settings = await (await fetch(api + '/settings')).json();
        await json('PUT', '/settings', { ...settings, baseFolder: folder });
        await json('PUT', '/settings/eula', { version: settings.eulaVersion });
        const form = (fields) => Object.entries(fields).map(([name, value]) =>
            `--b\\r\\nContent-Disposition: form-data; name="${name}"\\r\\n\\r\\n${value}\\r\\n`).join('') + '--b--\\r\\n';
        const post = (method, path, fields) => fetch(api + path, {
            method, headers: { 'Content-Type': 'multipart/form-data; boundary=b' }, body: form(fields) });
        for (const name of ['Alpha', 'Beta', 'Hidden'])
            await post('POST', '/channels', { name });
        const channels = await (await fetch(api + '/channels')).json();
        await post('PATCH', '/channels/' + channels[2].id, { name: 'Hidden', visible: '0' });
        return channels.map(channel => channel.name);
    })(arguments[0])""", folder)
    check(names == ["Alpha", "Beta", "Hidden"], f"three channels to drag: {names}")
    driver.call("POST", driver.path("/url"), {"url": "app://localhost/channels"})
    boxes = driver.run("""return (async () => {
        for (let i = 0; i < 100 && document.querySelectorAll('li[data-reorderable]').length < 2; ++i)
            await new Promise(done => setTimeout(done, 100));
        await new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)));
        return [...document.querySelectorAll('li[data-reorderable] a[aria-hidden]')].map(link => {
            const box = link.getBoundingClientRect();
            return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
        });
    })()""")
    check(len(boxes) == 2, f"two draggable cards: {boxes}")
    ids = window_ids(env)
    if len(boxes) != 2 or not ids:
        return
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", ids[0]], env=env, capture_output=True,
                              text=True).stdout
    origin = dict(line.split("=", 1) for line in geometry.split())
    left, top = int(origin["X"]), int(origin["Y"])
    start, end = boxes
    xdotool = lambda *args: subprocess.run(["xdotool", *map(str, args)], env=env, timeout=PATIENCE)
    xdotool("mousemove", "--sync", left + start["x"], top + start["y"])
    xdotool("mousedown", "1")
    for step in range(1, 21):
        x = start["x"] + (end["x"] - start["x"]) * step // 20
        y = start["y"] + (end["y"] - start["y"]) * step // 20
        xdotool("mousemove", "--sync", left + x, top + y)
        time.sleep(0.05)
    xdotool("mouseup", "1")
    order = None
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        order = driver.run("""return fetch(window.morvaneHost.apiBase + '/channels')
            .then(answer => answer.json()).then(channels => channels.map(channel => channel.name))""")
        if order != names:
            break
        time.sleep(0.3)
    check(order == ["Beta", "Alpha", "Hidden"], f"the dragged card's order is stored, the hidden channel's too: {order}")


def window_geometry(env, window):
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env, capture_output=True,
                              text=True).stdout
    return {key: int(value) for key, value in (line.split("=", 1) for line in geometry.split())}


# The main window is the largest of those named Morvane (a dialog shown before may keep its own).
def main_window_id(env):
    ids = window_ids(env)
    return max(ids, key=lambda window: window_geometry(env, window).get("WIDTH", 0)) if ids else None


def test_close_with_unsaved_edits(driver, env):
    """The editor with real input: a picture dragged from the files panel onto the overlay row, a text
    added; then the window manager's close asks first and Cancel keeps the window."""
    video = driver.run("""return (async () => {
        const api = window.morvaneHost.apiBase;
        const channels = await (await fetch(api + '/channels')).json();
        const form = (fields) => Object.entries(fields).map(([name, value]) =>
            `--b\\r\\nContent-Disposition: form-data; name="${name}"\\r\\n\\r\\n${value}\\r\\n`).join('') + '--b--\\r\\n';
        const send = (method, path, fields) => fetch(api + path, {
            method, headers: { 'Content-Type': 'multipart/form-data; boundary=b' }, body: form(fields) });
        const video = await (await send('POST', '/channels/' + channels[0].id + '/videos', { title: 'Close test' })).json();
        const base = '/channels/' + channels[0].id + '/videos/' + video.id;
        const scenes = [{ number: 1, key: '00-00', start: '00:00', end: null, duration: null, text: 'One.' }];
        await send('PATCH', base, { title: 'Close test', transcript: '[00:00] One.', scenes: JSON.stringify(scenes) });
        const canvas = document.createElement('canvas');
        canvas.width = 64;
        canvas.height = 36;
        const context = canvas.getContext('2d');
        context.fillStyle = '#3050e0';
        context.fillRect(0, 0, 64, 36);
        const png = await new Promise(done => canvas.toBlob(done, 'image/png'));
        const head = '--b\\r\\nContent-Disposition: form-data; name="file"; filename="00-00.png"\\r\\n'
            + 'Content-Type: image/png\\r\\n\\r\\n';
        const picture = await new Blob([head, png, '\\r\\n--b--\\r\\n']).arrayBuffer();
        const stored = await fetch(api + base + '/images', {
            method: 'POST', headers: { 'Content-Type': 'multipart/form-data; boundary=b' }, body: picture });
        return { page: base + '/edit?tab=editor', stored: stored.status };
    })()""")
    check(video["stored"] == 201, f"a picture for the editor: {video}")
    # Wide and tall enough for the two-column layout with the files panel and the timeline in view.
    window = main_window_id(env)
    if window:
        subprocess.run(["xdotool", "windowsize", window, "1600", "1040"], env=env, timeout=PATIENCE)
        wait_until(lambda: driver.run("return window.innerWidth") == 1600)
    driver.call("POST", driver.path("/url"), {"url": "app://localhost" + video["page"]})
    points = wait_for(driver, """return (async () => {
        const row = document.querySelector('[data-files-panel] li[draggable]');
        const overlay = document.querySelector('[data-track="overlay"]');
        if (!row || !overlay || document.querySelectorAll('[data-clip]').length < 1) return null;
        // Both in view: the row just below the sticky header, the timeline under it.
        window.scrollBy(0, row.getBoundingClientRect().top - 120);
        await new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)));
        const from = row.getBoundingClientRect();
        const to = overlay.getBoundingClientRect();
        return { from: { x: Math.round(from.x + 30), y: Math.round(from.y + from.height / 2) },
                 to: { x: Math.round(to.x + 200), y: Math.round(to.y + to.height / 2) } };
    })()""")
    check(bool(points) and window is not None, f"the files panel, the overlay row and the window: {points} {window}")
    if not points or window is None:
        return
    origin = window_geometry(env, window)
    xdotool = lambda *args: subprocess.run(["xdotool", *map(str, args)], env=env, timeout=10)
    start, end = points["from"], points["to"]
    # The page notes where the drag has got to, so each step waits for the page, however slow.
    driver.run("""window.editorDrag = { started: false, over: null };
        document.addEventListener('dragstart', () => { window.editorDrag.started = true; }, true);
        document.addEventListener('dragover', (event) => {
            window.editorDrag.over = event.target.closest('[data-track]')?.dataset.track ?? null; }, true);
        return null""")
    offsets = itertools.cycle([1, -1])

    def page_sees(condition, x, y):
        # Meanwhile the pointer moves a pixel to and fro, so that the drag goes on asking.
        def seen():
            if driver.run("return " + condition):
                return True
            xdotool("mousemove", "--sync", origin["X"] + x + next(offsets), origin["Y"] + y)
            return False
        return wait_until(seen, pause=0.3)

    xdotool("mousemove", "--sync", origin["X"] + start["x"], origin["Y"] + start["y"])
    xdotool("mousedown", "1")
    for step in range(1, 4):
        xdotool("mousemove", "--sync", origin["X"] + start["x"] + 5 * step, origin["Y"] + start["y"])
    started = page_sees("window.editorDrag.started", start["x"] + 15, start["y"])
    for step in range(1, 21):
        x = start["x"] + 15 + (end["x"] - start["x"] - 15) * step // 20
        y = start["y"] + (end["y"] - start["y"]) * step // 20
        xdotool("mousemove", "--sync", origin["X"] + x, origin["Y"] + y)
        time.sleep(0.05)
    over = started and page_sees("window.editorDrag.over === 'overlay'", end["x"], end["y"])
    check(over, f"the drag from the files panel reaches the overlay row: {driver.run('return window.editorDrag')}")
    xdotool("mouseup", "1")
    dropped = wait_for(driver, """const clips = [...document.querySelectorAll('[data-clip]')];
        return clips.length === 2 || null""", timeout=30)
    check(dropped is True, "a picture dragged from the files panel lands on the timeline")

    box = wait_for(driver, """return (async () => {
        const button = [...document.querySelectorAll('button')].find(button => button.textContent === '\\uff0b Text');
        if (!button || button.disabled) return null;
        button.scrollIntoView({ block: 'center' });
        await new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)));
        const box = button.getBoundingClientRect();
        return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
    })()""")
    window = main_window_id(env)
    check(bool(box) and window is not None, f"the editor's text button and the window: {box} {window}")
    if not box or window is None:
        return
    origin = window_geometry(env, window)
    subprocess.run(["xdotool", "mousemove", "--sync", str(origin["X"] + box["x"]), str(origin["Y"] + box["y"]),
                    "click", "1"], env=env, timeout=10)
    unsaved = wait_for(driver, "return document.body.innerText.includes('Unsaved changes') || null")
    check(unsaved is True, "a click with real input leaves an unsaved editor edit")

    send_window_close(env, window)
    question = wait_for(driver, """const dialog = document.querySelector('[role=dialog]');
        return dialog && dialog.textContent""")
    check(bool(question) and "unsaved" in question, f"closing with an unsaved editor edit asks first: {question!r}")
    driver.run("""[...document.querySelectorAll('[role=dialog] button')].find(b => b.textContent === 'Cancel').click();
        return null""")
    kept = wait_for(driver, """return !document.querySelector('[role=dialog]')
        && document.body.innerText.includes('Unsaved changes')""")
    check(kept is True and window in window_ids(env), "Cancel keeps the window and the editor's edit")

    # Saved, nothing holds the page when the test moves on.
    driver.run("[...document.querySelectorAll('button')].find(b => b.textContent === 'Save project').click(); return null")
    saved = wait_for(driver, "return document.body.innerText.includes('Saved') || null")
    check(saved is True, "the project is saved")


def test_setup_failure(program, env):
    """A configuration folder that cannot be created stops the program before any window."""
    blocker = os.path.join(env["HOME"], "not-a-folder")
    with open(blocker, "w") as file:
        file.write("x")
    ended = subprocess.run([program], env={**env, "MORVANE_CONFIG_DIR": blocker}, capture_output=True, text=True,
                           timeout=PATIENCE)
    check(ended.returncode == 101 and "failed to start the application" in ended.stderr,
          f"a failed setup ends the program with 101: {ended.returncode} {ended.stderr.strip()[-300:]!r}")


def test_sizes(driver, env):
    open_page(driver)
    result = driver.run("""return (async () => {
        const pattern = (n, a, b) => { const bytes = new Uint8Array(n); for (let i = 0; i < n; ++i) bytes[i] = (i * a + b) % 251; return bytes; };
        const same = (x, y) => { if (x.length !== y.length) return false; for (let i = 0; i < x.length; ++i) if (x[i] !== y[i]) return false; return true; };
        const out = {};
        for (const mib of [16, 32]) {
            const body = pattern(mib * 1024 * 1024, 13, 5);
            const answer = await fetch('api://localhost/echo', { method: 'POST', body });
            const echoed = new Uint8Array(await answer.arrayBuffer());
            out['body' + mib] = { status: answer.status, seen: answer.headers.get('x-body-length'), intact: same(body, echoed) };
        }
        const big = await fetch('api://localhost/bytes?n=' + 16 * 1024 * 1024);
        out.answer16 = { status: big.status, intact: same(new Uint8Array(await big.arrayBuffer()), pattern(16 * 1024 * 1024, 31, 7)) };
        const file = await fetch('api://localhost/file?n=' + 24 * 1024 * 1024);
        out.file24 = { status: file.status, length: file.headers.get('content-length'),
                       intact: same(new Uint8Array(await file.arrayBuffer()), pattern(24 * 1024 * 1024, 31, 7)) };
        out.shrunk = await fetch('api://localhost/shrunk?n=' + 4 * 1024 * 1024).then(answer => answer.arrayBuffer())
            .then(bytes => 'read ' + bytes.byteLength, () => 'failed');
        const put = await fetch('api://localhost/echo?x=1', { method: 'PUT', headers: { 'X-Probe': 'yes' }, body: 'text' });
        out.put = { status: put.status, method: put.headers.get('x-method'), target: put.headers.get('x-target'), body: await put.text() };
        return out;
    })()""")
    for mib in (16, 32):
        entry = result[f"body{mib}"]
        check(entry["status"] == 200 and entry["seen"] == str(mib * MIB) and entry["intact"],
              f"a {mib} MiB request body passes intact: {entry}")
    check(result["answer16"]["status"] == 200 and result["answer16"]["intact"],
          f"a 16 MiB answer passes intact: {result['answer16']}")
    check(result["file24"] == {"status": 200, "length": str(24 * MIB), "intact": True},
          f"a 24 MiB file answer streams intact: {result['file24']}")
    check(result["shrunk"] == "failed", f"a file that shrank after it was opened fails the load: {result['shrunk']}")
    check(result["put"] == {"status": 404, "method": "PUT", "target": "/echo?x=1", "body": "text"},
          f"method, target, status and body cross the scheme: {result['put']}")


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
    result = driver.run(RENDER_SCRIPT, channels, code, list(scenes), encoded, clips, scene, duration, fps, bounds)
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


def isolated_env(home):
    """The environment of a program run with `home` as its home and every per-user folder in it."""
    env = {key: value for key, value in os.environ.items() if not key.startswith(("XDG_", "MORVANE_", "WAYLAND"))}
    env.update(HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CONFIG_HOME=f"{home}/config",
               XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=f"{home}/runtime", GDK_BACKEND="x11",
               NO_AT_BRIDGE="1", LANG="C.UTF-8")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    return env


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
    global drag_source
    mode, program = sys.argv[1], os.path.abspath(sys.argv[2])
    drag_source = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    adopt_descendants()
    with tempfile.TemporaryDirectory(prefix="morvane-host-test-") as home:
        env = isolated_env(home)
        xvfb, display = start_xvfb(env)
        env["DISPLAY"] = display
        log_path = os.path.join(home, "driver.log")
        driver = None
        try:
            if mode == "window":
                test_setup_failure(program, env)
            with open(log_path, "w") as log:
                driver = WebDriver(env, log)
                driver.start(program)
                {"window": test_window, "audio": test_audio_step, "sizes": test_sizes, "render": test_renders}[mode](driver, env)
        except Exception as error:  # a broken session is one more failure, with the driver's log
            failures.append(f"{type(error).__name__}: {error}")
            print("FAIL", failures[-1])
        finally:
            if driver:
                driver.stop()
            xvfb.terminate()
            xvfb.wait(timeout=PATIENCE)
            reap_descendants()
            if failures:
                with open(log_path) as log:
                    print("--- driver and program output ---\n" + log.read()[-8000:])
    print(f"{len(failures)} failure(s)" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
