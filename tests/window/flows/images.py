"""Pictures for the scenes in the real window: the gallery's chooser with good and bad files in
one batch, a drop from the desktop onto the gallery, and an upload into one scene; each checked
in the video's images folder."""
import os

from harness.disk import names
from harness.media import png
from harness.records import make_channel, make_video
from harness.texts import text

PICTURES = {name: png(96, 54, rgb) for name, rgb in [
    ("00-00.png", (70, 95, 255)), ("00-02 b.png", (18, 183, 106)), ("00-00 🙂.png", (253, 133, 58)),
    ("2.png", (240, 68, 56)), ("photo.PNG", (152, 162, 179)), ("00-02/take.png", (54, 191, 250))]}


def video_with_scenes(app):
    channels = app.use_channels_folder()
    video = make_video(app, make_channel(app, "Science"), "Stars", audio_seconds=3, scenes=True,
                       generationResult="IMAGE 1\nImagePrompt: Stars.")
    return os.path.join(channels, "Science", "1. Stars", "images"), video


def stored(folder):
    """The pictures in the images folder, by name, as bytes."""
    if not os.path.isdir(folder):
        return {}
    pictures = {}
    for name in names(folder):
        with open(os.path.join(folder, name), "rb") as file:
            pictures[name] = file.read()
    return pictures


def summary(app):
    """The batch's summary, which shows once the whole batch has gone."""
    added = text("en", "images.addedToScenes", count=0).split("0")[0]
    return app.text(app.element("#panel-images [role=status]", part=added))


def errors(app):
    return [app.text(item) for item in app.find_all("#panel-images [role=alert] li")]


def flow_gallery_batch(app):
    """a batch through the chooser stores the pictures that name a scene and lists the others'
    refusals; an emoji in a name is kept, a "/" stores nothing outside the images folder"""
    folder, video = video_with_scenes(app)
    app.open(video["page"] + "?tab=images")
    chooser = app.element("#panel-images input[type=file]")
    batch = [("00-00.png", PICTURES["00-00.png"], "image/png"), ("notes.txt", b"just text", "text/plain"),
             ("00-02 b.png", PICTURES["00-02 b.png"], "image/png"), ("99-99.png", png(), "image/png"),
             ("fake.png", b"<!doctype html>", "image/png"), ("00-00 🙂.png", PICTURES["00-00 🙂.png"], "image/png"),
             ("00-02/take.png", PICTURES["00-02/take.png"], "image/png")]
    app.choose_files(chooser, *batch)
    assert summary(app) == (text("en", "images.addedToScenes", count=4) + " " +
                            text("en", "images.skippedCount", count=3)), summary(app)
    listed = errors(app)
    assert listed[0] == text("en", "images.badExtension", name="notes.txt", formats=text("en", "images.formats")), listed
    assert listed[2] == text("en", "images.badContent", name="fake.png"), listed
    assert len(listed) == 3 and listed[1], listed
    assert stored(folder) == {"00-00.png": PICTURES["00-00.png"], "00-00 🙂.png": PICTURES["00-00 🙂.png"],
                              "00-02 b.png": PICTURES["00-02 b.png"], "00-02 take.png": PICTURES["00-02/take.png"]}, \
        sorted(stored(folder))
    assert names(os.path.dirname(folder)) == ["generation.txt", "images", "settings.json", "text.txt", "transcription.txt",
                                              "voice.wav"], \
        names(os.path.dirname(folder))
    app.wait_for("the gallery's cards", "return document.querySelectorAll('#panel-images img').length === 4")

    def ready(app, lang):
        app.wait_for("the pictures", "return [...document.querySelectorAll('#panel-images img')]"
                     ".filter((img) => img.complete && img.naturalWidth > 0).length === 4")
    app.shoot_looks("images-gallery", video["page"] + "?tab=images", ready)


def flow_gallery_desktop_drop(app):
    """a picture dragged from another application onto the gallery is stored in its scene"""
    folder, video = video_with_scenes(app)
    app.open(video["page"] + "?tab=images")
    zone = app.element(f"#panel-images [role=button][aria-label='{text('en', 'images.uploadLabel')}']")
    path = os.path.join(app.home, "2.png")
    with open(path, "wb") as file:
        file.write(PICTURES["2.png"])
    app.desktop.drag_files(app.drag_source, [path], app.screen_point(zone), lambda: "2.png" in stored(folder))
    assert summary(app) == text("en", "images.addedToScenes", count=1), summary(app)
    assert stored(folder) == {"2.png": PICTURES["2.png"]}, sorted(stored(folder))


def open_scene_upload(app, lang):
    """The upload popup of the first scene, opened with its button."""
    app.click(app.element(f"button[aria-label='{text(lang, 'images.uploadToScene', n=1)}']"))
    return app.element("#panel-scenes [role=dialog]")


def flow_scene_upload(app):
    """a picture uploaded into a scene is stored under the scene's key, with a counter when the
    name is taken"""
    folder, video = video_with_scenes(app)
    assert app.api("POST", video["api"] + "/images", files={"file": ("00-00.png", PICTURES["00-00.png"], "image/png")}
                   )["status"] == 201
    app.open(video["page"] + "?tab=scenes")
    popup = open_scene_upload(app, "en")
    app.choose_files(app.element("input[type=file]", within=popup), ("photo.PNG", PICTURES["photo.PNG"], "image/png"))
    app.wait_for("the popup to close", "return !document.querySelector('#panel-scenes [role=dialog]')")
    app.wait_for("the scene's two pictures", lambda: stored(folder) == {
        "00-00.png": PICTURES["00-00.png"], "00-00 (2).png": PICTURES["photo.PNG"]})
    app.wait_for("both pictures in the first scene", "return document.querySelectorAll('#panel-scenes li img').length === 2")
    app.shoot_looks("scene-upload", video["page"] + "?tab=scenes", open_scene_upload, langs=("en",))
