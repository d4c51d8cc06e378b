"""The video page's save in the real window: every step's fields (title, thumbnail chosen and then
removed, the upload mark, script, transcript, generation answer) in one save, the scene list it
builds, and the scene prompts saved by themselves; each checked in the video's folder."""
import os

from harness.disk import names, read_json
from harness.fields import picture_field
from harness.media import png
from harness.records import make_channel, make_video
from harness.texts import text

COVER = png(320, 180, (251, 101, 20))
ANSWER = """Here are your prompts.

IMAGE 1
Sentence: The stars come out.
ImagePrompt: A dark blue sky with the first stars.
ImageAnimationPrompt: A slow push in.
---
IMAGE 2
- sentence : The milky way rises.
**ImagePrompt:** The milky way over a lake.
"""


def science_video(app, **options):
    """A channel with a scene prompt and its video with three seconds of audio; gives the
    video's folder and record."""
    channels = app.use_channels_folder()
    channel = make_channel(app, "Science", prompts=[("Scenes", "Write an image prompt for each sentence.")])
    return os.path.join(channels, "Science", "1. Stars"), make_video(app, channel, "Stars", audio_seconds=3, **options)


def open_step(app, step):
    app.press(app.element(f"#tab-{step}"))
    app.wait_for(f"the {step} step", f"return !document.querySelector('#panel-{step}').hidden")


def save(app):
    app.click(app.element("button[type=submit]", text("en", "common.saveChanges")))
    app.wait_for("the save's answer", lambda: app.find("[role=status], form > [role=alert]")
                 and not app.find("button[type=submit][disabled]"))
    refused = app.find("form > [role=alert]")
    assert not refused, f"the save was refused: {app.text(refused)}"
    app.element("[role=status]", text("en", "video.saved"))
    app.idle()


def flow_every_step_in_one_save(app):
    """one save stores the title, the thumbnail, the upload mark, the script, the transcript, the
    scene list and the generation answer; a second removes the thumbnail and the mark"""
    folder, video = science_video(app)
    page = video["page"]
    app.open(page)
    app.type(app.element("input[name=title]"), "Stars at night")
    app.choose_files(picture_field(app, "thumbnail")["input"], ("night.png", COVER, "image/png"))
    app.click(app.element("label", part=text("en", "video.uploaded")))
    app.wait_for("the upload mark", "return document.querySelector('input[name=uploaded]').value === '1'")

    open_step(app, "script")
    app.type(app.element("textarea[name=script]"), "The stars come out.\nThe milky way rises.")
    open_step(app, "audio")
    app.fill(app.element("textarea[name=transcript]"), "[00:00] The stars come out.\n[00:01.5] The milky way rises.")
    open_step(app, "generation")
    app.fill(app.element("textarea[name=generationResult]"), ANSWER)
    save(app)
    assert app.route() == page + "?tab=generation", app.route()

    stored = read_json(os.path.join(folder, "settings.json"))
    assert stored["title"] == "Stars at night" and stored["uploaded"] is True and stored["uploadedAt"], stored
    assert stored["thumbnail"] == "thumbnail.png", stored
    with open(os.path.join(folder, "thumbnail.png"), "rb") as file:
        assert file.read() == COVER, "the thumbnail is stored as chosen"
    texts = {}
    for name in ("text.txt", "transcription.txt", "generation.txt"):
        with open(os.path.join(folder, name), "rb") as file:
            texts[name] = file.read().decode()
    assert texts["text.txt"] == "The stars come out.\r\nThe milky way rises.", texts
    assert texts["transcription.txt"] == "[00:00] The stars come out.\r\n[00:01.5] The milky way rises.", texts
    assert texts["generation.txt"] == ANSWER.strip().replace("\n", "\r\n"), texts
    scenes = [(scene["key"], scene["start"], scene["end"], scene["text"], scene["imagePrompt"], scene["imageAnimationPrompt"])
              for scene in stored["scenes"]]
    assert scenes == [("00-00", "00:00", "00:01.5", "The stars come out.", "A dark blue sky with the first stars.",
                       "A slow push in."),
                      ("00-01", "00:01.5", "00:03", "The milky way rises.", "The milky way over a lake.", "")], scenes

    open_step(app, "title")
    app.wait_for("the stored thumbnail", lambda: (picture_field(app, "thumbnail")["preview"] or "").startswith("api://"))
    app.click(app.element("button", text("en", "imageField.remove")))
    app.click(app.element("label", part=text("en", "video.uploaded")))
    save(app)
    stored = read_json(os.path.join(folder, "settings.json"))
    assert stored["thumbnail"] is None and stored["uploaded"] is False and "uploadedAt" not in stored, stored
    assert not [name for name in names(folder) if name.startswith("thumbnail")], names(folder)
    assert stored["title"] == "Stars at night" and len(stored["scenes"]) == 2, stored


def flow_scene_prompts_save_by_themselves(app):
    """scene prompts typed in the scenes step are stored without the page's save"""
    folder, video = science_video(app, scenes=True)
    app.open(video["page"] + "?tab=scenes")
    image_prompts = app.wait_for("the scenes' prompts", lambda: len(app.find_all("#panel-scenes textarea")) == 4
                                 and app.find_all("#panel-scenes textarea"))
    app.type(image_prompts[0], "Stars over the hills.")
    app.type(image_prompts[3], "The camera drifts up.")
    app.wait_for("the prompts in settings.json", lambda: [
        (scene["imagePrompt"], scene["imageAnimationPrompt"]) for scene in read_json(os.path.join(folder, "settings.json"))["scenes"]
    ] == [("Stars over the hills.", ""), ("", "The camera drifts up.")])


def flow_screenshots_of_the_steps(app):
    """the title, script, generation and scenes steps in both themes and languages"""
    _, video = science_video(app, scenes=True, generationResult=ANSWER, thumbnail=COVER)
    page = video["page"]
    for step in ("title", "script", "generation", "scenes"):
        def ready(app, lang, step=step):
            app.wait_for(f"the {step} step", f"return !document.querySelector('#panel-{step}').hidden")
            if step == "title":
                app.wait_for("the thumbnail", """const img = document.querySelector('#panel-title img');
                    return img && img.complete && img.naturalWidth > 0""")
            if step == "generation":
                app.press(app.element("#panel-generation section button"))
            if step == "scenes":
                app.element("#panel-scenes textarea")
        app.shoot_looks(f"video-{step}", page + ("" if step == "title" else f"?tab={step}"), ready)
