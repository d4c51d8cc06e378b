"""Rendering in the real window: the editor's render panel makes an MP4 with the web view's own
encoders and streams it into the video folder, where ffprobe and ffmpeg read it back; closing
the window during a render asks first, and a render let go leaves nothing behind."""
import json
import os
import subprocess
import time

from harness.disk import names
from harness.media import png, wav, wav_tone
from harness.system import PATIENCE, wait_for
from harness.texts import text

COLOURS = {"00-00": (230, 30, 30), "00-01": (30, 40, 230), "00-02": (30, 200, 60)}
TRANSCRIPT = "[00:00] Red.\n[00:01] Blue.\n[00:02] Green."
SCENES = [{"number": 1, "key": "00-00", "start": "00:00", "end": "00:01", "duration": 1, "text": "Red."},
          {"number": 2, "key": "00-01", "start": "00:01", "end": "00:02", "duration": 1, "text": "Blue."},
          {"number": 3, "key": "00-02", "start": "00:02", "end": None, "duration": None, "text": "Green."}]


def probe(path, *args):
    return subprocess.run(["ffprobe", "-v", "error", *args, "-of", "json", path], capture_output=True, check=True,
                          timeout=PATIENCE).stdout


def pixel(path, seconds):
    """The [r, g, b] in the middle of the frame shown at `seconds`, decoded by ffmpeg."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-ss", str(seconds), "-i", path, "-frames:v", "1", "-vf",
                          "crop=2:2:959:539", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         capture_output=True, check=True, timeout=PATIENCE).stdout
    return list(raw[:3])


def left_channel(path):
    """The sound's left channel at 48 kHz as 16-bit samples, decoded by ffmpeg."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-af", "pan=mono|c0=c0", "-ar", "48000",
                          "-f", "s16le", "-"], capture_output=True, check=True, timeout=PATIENCE).stdout
    return [int.from_bytes(raw[i:i + 2], "little", signed=True) for i in range(0, len(raw) - 1, 2)]


PANEL_SCRIPT = """const panel = [...document.querySelectorAll('section')].find((section) =>
        section.querySelector('h3')?.textContent === arguments[0]);
    return [panel.textContent.replace(/\\s+/g, ' '), !!panel.querySelector('[role=alert]')]"""


def wait_while_rendering(app, done):
    """Waits for the panel to say `done`, for as long as its progress line moves: on a busy
    machine a render can take longer than any one step may."""
    seen = {"text": None, "at": time.monotonic()}

    def finished_or_stuck():
        panel, failed = app.run(PANEL_SCRIPT, text("en", "editor.render.title"))
        if done in panel:
            return True
        assert not failed, f"the render failed: {panel}"
        if panel != seen["text"]:
            seen.update(text=panel, at=time.monotonic())
        assert time.monotonic() - seen["at"] < PATIENCE, f"the render stands still: {panel}"
        return False
    wait_for("the render", finished_or_stuck, pause=1, patience=float("inf"))


def video_with_media(app, title, sound, pictures):
    """A video of one channel with its scenes, its sound and a picture per scene; gives its
    folder and the editor's route."""
    channels = app.use_channels_folder()
    channel = app.api("POST", "/channels", fields={"name": "Render"})["body"]
    video = app.api("POST", f"/channels/{channel['id']}/videos", fields={"title": title})["body"]
    base = f"/channels/{channel['id']}/videos/{video['id']}"
    answer = app.api("PATCH", base, fields={"title": title, "script": "Red. Blue. Green.", "transcript": TRANSCRIPT,
                                            "scenes": json.dumps(SCENES)})
    assert answer["status"] == 200, answer
    assert app.api("POST", base + "/audio", files={"file": ("tone.wav", sound, "audio/wav")})["status"] == 201
    for key, colour in pictures.items():
        answer = app.api("POST", base + "/images", files={"file": (f"{key}.png", png(160, 90, colour), "image/png")})
        assert answer["status"] == 201, answer
    return os.path.join(channels, "Render", f"1. {title}"), base + "/edit?tab=editor"


def flow_render_panel(app):
    """"Render MP4" in the editor stores a 3-second 1080p H.264 file with its AAC sound in the video
    folder: the pictures where the timeline puts them, the tone heard, no part file left"""
    folder, page = video_with_media(app, "Tone", wav_tone(3, 440), COLOURS)

    app.open(page)
    app.wait_for("the laid-out clips", "return document.querySelectorAll('[data-clip]').length === 4")
    app.click(app.element("button", text("en", "editor.render.start")))
    # "Done in {time}{encoder}: “Tone.mp4” saved to the video folder."
    wait_while_rendering(app, text("en", "editor.render.done", time="", encoder="", name="Tone").split(": ", 1)[1])
    app.shot("render-done-en-light")

    path = os.path.join(folder, "Tone.mp4")
    assert [name for name in names(folder) if name.endswith(".mp4") or name.endswith(".part")] == ["Tone.mp4"], names(folder)
    streams = {stream["codec_type"]: stream for stream in json.loads(probe(path, "-count_frames", "-show_streams"))["streams"]}
    video_stream, audio = streams["video"], streams["audio"]
    assert (video_stream["codec_name"], video_stream["width"], video_stream["height"], video_stream["nb_read_frames"]) == (
        "h264", 1920, 1080, "90"), video_stream
    assert (audio["codec_name"], audio["channels"], audio["sample_rate"]) == ("aac", 2, "48000"), audio
    for seconds, key in ((0.5, "00-00"), (1.75, "00-01"), (2.75, "00-02")):
        got = pixel(path, seconds)
        assert all(abs(a - b) <= 24 for a, b in zip(got, COLOURS[key])), f"at {seconds} s: {got} for {COLOURS[key]}"
    samples = left_channel(path)
    assert abs(len(samples) - 3 * 48000) <= 0.025 * 48000, len(samples)
    # The inside of the tone: its cycles give 440 Hz.
    part = samples[48000:96000]
    crossings = sum(1 for a, b in zip(part, part[1:]) if a < 0 <= b)
    assert abs(crossings - 440) <= 3 and max(part) > 8000, (crossings, max(part))

    def ready(app, lang):
        app.wait_for("the laid-out clips", "return document.querySelectorAll('[data-clip]').length === 4")
        app.element("section h3", text(lang, "editor.render.title"))
    app.shoot_looks("render-panel", page, ready, langs=("en",), themes=("dark",))


def left_behind(folder):
    return [name for name in names(folder) if name.endswith((".part", ".mp4"))]


def flow_close_during_render(app):
    """a render counts as unsaved work: the window manager's close during a render started from
    the editor asks first; Cancel keeps the window and the render goes on; OK cancels it, and the
    window closes leaving neither the render's part file nor a video"""
    folder, page = video_with_media(app, "Long", wav(120, rate=8000), {"00-00": COLOURS["00-00"]})
    app.open(page)
    app.click(app.element("button", text("en", "editor.render.start")))
    # The progress line: "{percent}% · {time} of {duration}… Do not close the application…"
    keep_open = text("en", "editor.render.keepOpen")
    app.element("p", part=keep_open)
    wait_for("the render's part file", lambda: [name for name in names(folder) if name.endswith(".part")])

    def percent():
        line = app.find("p", part=keep_open)
        return int(app.text(line).split("%")[0]) if line else 0
    [window] = app.desktop.windows()
    app.close_and_cancel(window)
    at = percent()
    app.wait_for(f"the render to go on past {at}%", lambda: percent() > at)
    assert app.desktop.windows() == [window] and app.find("p", part=keep_open), "Cancel keeps the window and the render"

    app.desktop.close_window(window)
    dialog = app.element("[role=dialog]")
    app.click(app.element("button", "OK", within=dialog), closes_window=True)
    wait_for("the window to close", lambda: not app.desktop.windows())
    assert left_behind(folder) == [], f"the cancelled render leaves neither its part file nor a video: {names(folder)}"
