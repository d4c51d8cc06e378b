"""The editor step in the real window: clips moved and trimmed with the real pointer, a picture
dragged from the files panel onto the timeline, each checked in the editor.json that "Save
project" leaves in the video folder; a close from the window manager with an unsaved edit asks
first."""
import json
import os

from harness.disk import read_json
from harness.media import png, wav_level
from harness.system import wait_for
from harness.texts import text

ZOOM = 20
TRANSCRIPT = "[00:00] First sentence.\n[00:04] Second sentence.\n[00:08] Third sentence."
# The scene list the page would save for that transcript; it ties the pictures to scenes.
SCENES = [{"number": 1, "key": "00-00", "start": "00:00", "end": "00:04", "duration": 4, "text": "First sentence."},
          {"number": 2, "key": "00-04", "start": "00:04", "end": "00:08", "duration": 4, "text": "Second sentence."},
          {"number": 3, "key": "00-08", "start": "00:08", "end": None, "duration": None, "text": "Third sentence."}]
COLOURS = {"00-00": (220, 40, 40), "00-04": (40, 60, 220), "00-08": (40, 180, 80)}


def make_video(app):
    """A video "Cut" with 12 s of audio, three pictures time-coded at 0, 4 and 8 s and a stamped
    transcript."""
    channels = app.use_channels_folder()
    channel = app.api("POST", "/channels", fields={"name": "Timeline"})["body"]
    video = app.api("POST", f"/channels/{channel['id']}/videos", fields={"title": "Cut"})["body"]
    base = f"/channels/{channel['id']}/videos/{video['id']}"
    answer = app.api("PATCH", base, fields={"title": "Cut", "script": "First. Second. Third.", "transcript": TRANSCRIPT,
                                            "scenes": json.dumps(SCENES)})
    assert answer["status"] == 200, answer
    answer = app.api("POST", base + "/audio", files={"file": ("voice.wav", wav_level(8000, 1, 12 * 8000, 0.1), "audio/wav")})
    assert answer["status"] == 201, answer
    pictures = {}
    for key, colour in COLOURS.items():
        answer = app.api("POST", base + "/images", files={"file": (f"{key}.png", png(160, 90, colour), "image/png")})
        assert answer["status"] == 201, answer
        pictures[key] = "image:" + answer["body"]["id"]
    return {"page": base + "/edit?tab=editor", "pictures": pictures,
            "stored": os.path.join(channels, "Timeline", "1. Cut", "editor.json")}


def open_editor(app, page, clips=4):
    app.open(page)
    app.wait_for(f"{clips} clips", "return document.querySelectorAll('[data-clip]').length === arguments[0]", clips)


def screen_box(app, element):
    """The element's box on the screen (left, top, width, height), scrolled into view first."""
    window = app.driver.get_window_rect()
    left, top, width, height = app.run("""arguments[0].scrollIntoView({ block: 'center' });
        const box = arguments[0].getBoundingClientRect();
        return [box.left, box.top, box.width, box.height]""", element)
    return window["x"] + left, window["y"] + top, width, height


def clip(app, label):
    return app.element(f'[data-clip][title^="{label}"]')


def drag_clip(app, label, dx, edge=False):
    """A press on a clip (in its middle, or 3 px inside its end), moved `dx` pixels in steps with
    the real pointer and released. Each move counts from the press, so the release decides."""
    left, top, width, height = screen_box(app, clip(app, label))
    x, y = round(left + width - 3 if edge else left + width / 2), round(top + height / 2)
    app.desktop.move(x, y)
    app.desktop.xdotool("mousedown", "1")
    for step in range(1, 6):
        app.desktop.move(x + dx * step // 5, y)
    app.desktop.xdotool("mouseup", "1")


NOTE_DRAG_SCRIPT = """window.editorDrag = { started: false, over: null };
    document.addEventListener('dragstart', () => { window.editorDrag.started = true; }, true);
    document.addEventListener('dragover', (event) => {
        window.editorDrag.over = event.target.closest('[data-track]')?.dataset.track ?? null; }, true);
    return null"""


def drag_file_to_track(app, row, track, x_in_row):
    """Drags a row of the files panel onto a track row, `x_in_row` pixels from its left, with the
    page's own drag and drop under the real pointer. The page notes where the drag has got to,
    so each step waits for the page, however slow."""
    desktop = app.desktop
    app.run(NOTE_DRAG_SCRIPT)
    # Both in view: the row just below the sticky header, the timeline under it.
    window = app.driver.get_window_rect()
    points = app.run("""const [row, track, x] = arguments;
        window.scrollBy(0, row.getBoundingClientRect().top - 120);
        const from = row.getBoundingClientRect();
        const to = document.querySelector(`[data-track="${track}"]`).getBoundingClientRect();
        return [from.left + 30, from.top + from.height / 2, to.left + x, to.top + to.height / 2]""", row, track, x_in_row)
    assert 0 < points[3] < window["height"], f"the {track} row is out of view: {points}"
    start = (round(window["x"] + points[0]), round(window["y"] + points[1]))
    end = (round(window["x"] + points[2]), round(window["y"] + points[3]))

    def page_sees(condition):
        # Meanwhile the pointer moves a pixel to and fro, so that the drag goes on asking.
        app.wait_for(f"the page to see {condition}", lambda: app.run("return " + condition) or desktop.wiggle(), pause=0.3)

    desktop.move(*start)
    desktop.xdotool("mousedown", "1")
    for step in range(1, 4):
        desktop.move(start[0] + 5 * step, start[1])
    page_sees("window.editorDrag.started")
    for step in range(1, 21):
        desktop.move(start[0] + 15 + (end[0] - start[0] - 15) * step // 20, start[1] + (end[1] - start[1]) * step // 20)
    page_sees(f"window.editorDrag.over === '{track}'")
    desktop.xdotool("mouseup", "1")


def save_and_read(app, stored):
    app.click(app.element("button", text("en", "editor.saveProject")))
    app.element("span", text("en", "editor.saved"))
    return read_json(stored)


def by_kind(project, kind):
    return [item for item in project["clips"] if item["kind"] == kind]


def flow_edits_saved(app):
    """a text added, moved with a snap and trimmed, and a picture dragged from the files panel onto
    the overlay row are saved into editor.json; closing with an unsaved edit asks first"""
    video = make_video(app)
    # Wide and tall enough for the two columns, with the files panel and the timeline in view.
    window = app.main_window()
    app.desktop.xdotool("windowsize", window, 1600, 1040)
    app.wait_for("the wider window", "return window.innerWidth === 1600")
    open_editor(app, video["page"])
    assert app.run("return arguments[0].disabled", app.element("button", text("en", "editor.saveProject")))

    # Before any clip is selected, so that the timeline stays in view below the files panel.
    files = app.element("[data-files-panel]")
    app.click(app.element("button", part=text("en", "editor.filesTab.image"), within=files))
    row = app.element(f'li[data-file-key="{video["pictures"]["00-04"]}"]', within=files)
    drag_file_to_track(app, row, "overlay", 10 * ZOOM)
    app.wait_for("the dropped picture", "return document.querySelectorAll('[data-clip]').length === 5")

    app.click(app.element("button", text("en", "editor.addText")))
    app.element("[data-clip-properties]")
    app.element("span", text("en", "editor.unsaved"))
    # The 3 s text at 0 moved 4.85 s: its end lands 3 px before the picture at 8 s and snaps there.
    drag_clip(app, text("en", "editor.defaultText"), round(4.85 * ZOOM))
    app.wait_for("the moved text", lambda: "0:05.0 – 0:08.0" in app.run("return arguments[0].title", clip(app, "Text")))
    # The end trimmed 3.9 s further snaps to the audio's end at 12 s.
    drag_clip(app, text("en", "editor.defaultText"), round(3.9 * ZOOM), edge=True)
    app.wait_for("the trimmed text", lambda: "0:05.0 – 0:12.0" in app.run("return arguments[0].title", clip(app, "Text")))

    project = save_and_read(app, video["stored"])
    texts = by_kind(project, "text")
    assert [(item["start"], item["duration"], item["track"]) for item in texts] == [(5, 7, "text")], texts
    overlay = [item for item in project["clips"] if item["track"] == "overlay"]
    assert len(overlay) == 1 and overlay[0]["kind"] == "image" and overlay[0]["file"] == video["pictures"]["00-04"], overlay
    assert abs(overlay[0]["start"] - 10) <= 0.1, overlay
    assert [(item["start"], item["file"]) for item in project["clips"] if item["track"] == "main"] == [
        (0, video["pictures"]["00-00"]), (4, video["pictures"]["00-04"]), (8, video["pictures"]["00-08"])], project
    assert [(item["start"], item["duration"]) for item in by_kind(project, "audio")] == [(0, 12)], project

    def ready(app, lang):
        # Four of the clips are pictures (three on the main track, one overlay), each shown once its small copy is made.
        app.wait_for("the laid-out clips and their pictures", """const pictures = [...document.querySelectorAll('[data-clip] img')];
            return document.querySelectorAll('[data-clip]').length === 6 && pictures.length === 4
                && pictures.every((img) => img.complete && img.naturalWidth > 0)""")
    app.shoot_looks("editor", video["page"], ready)

    # A close from the window manager with an unsaved edit asks first; Cancel keeps the window
    # and the edit.
    open_editor(app, video["page"], clips=6)
    app.click(app.element("button", text("en", "editor.addText")))
    app.element("span", text("en", "editor.unsaved"))
    window = app.main_window()
    app.close_and_cancel(window)
    app.element("span", text("en", "editor.unsaved"))
    assert window in app.desktop.windows(), "Cancel keeps the window"
    assert len(by_kind(save_and_read(app, video["stored"]), "text")) == 2
    # Saved, the close ends the program.
    app.desktop.close_window(window)
    wait_for("the program to end", lambda: not app.desktop.windows())
