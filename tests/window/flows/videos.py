"""The new-video form in the real window: a video made with a thumbnail, and one whose thumbnail
was chosen and then removed, checked in the video folders."""
import os

from harness.disk import names, read_json
from harness.fields import picture_field
from harness.media import png
from harness.records import make_channel
from harness.texts import text

COVER = png(320, 180, (70, 95, 255))


def open_new_video(app, channel_id):
    app.open(f"/channels/{channel_id}/videos")
    app.click(app.element("a", text("en", "videos.add")))
    return app.element("[role=dialog]")


def add_video(app, dialog, title):
    app.click(app.element("button[type=submit]", within=dialog))
    app.wait_for(f"the card of {title}", lambda: app.find(f'li p[title="{title}"]'))


def flow_new_video_with_a_thumbnail(app):
    """a new video with a thumbnail stores it in the video's folder; one chosen and then
    removed stores none"""
    channels = app.use_channels_folder()
    channel = make_channel(app, "Cooking")
    dialog = open_new_video(app, channel["id"])
    app.type(app.element("input[name=title]", within=dialog), "Bread at home")
    app.choose_files(picture_field(app, "thumbnail")["input"], ("cover.png", COVER, "image/png"))
    app.wait_for("the preview", lambda: (picture_field(app, "thumbnail")["preview"] or "").startswith("blob:"))
    add_video(app, dialog, "Bread at home")
    folder = os.path.join(channels, "Cooking", "1. Bread at home")
    stored = read_json(os.path.join(folder, "settings.json"))
    assert stored["title"] == "Bread at home" and stored["thumbnail"] == "thumbnail.png", stored
    with open(os.path.join(folder, "thumbnail.png"), "rb") as file:
        assert file.read() == COVER, "the thumbnail is stored as chosen"
    app.wait_for("the card's thumbnail", """const img = document.querySelector('li img');
        return img && img.complete && img.naturalWidth === 320""")

    dialog = open_new_video(app, channel["id"])
    app.type(app.element("input[name=title]", within=dialog), "Soup")
    app.choose_files(picture_field(app, "thumbnail")["input"], ("soup.png", COVER, "image/png"))
    app.click(app.element("button", text("en", "imageField.remove"), within=dialog))
    app.wait_for("the thumbnail to go", lambda: picture_field(app, "thumbnail")["preview"] is None)
    add_video(app, dialog, "Soup")
    folder = os.path.join(channels, "Cooking", "2. Soup")
    assert read_json(os.path.join(folder, "settings.json"))["thumbnail"] is None
    assert not [name for name in names(folder) if name.startswith("thumbnail")], names(folder)

    def dialog_ready(app, lang):
        app.element("[role=dialog]")
        app.fill(app.element("input[name=title]"), "Пиріг з вишнями")
        app.choose_files(picture_field(app, "thumbnail")["input"], ("cover.png", COVER, "image/png"))
        app.wait_for("the preview", """const img = document.querySelector('[role=dialog] img');
            return img && img.complete && img.naturalWidth > 0""")
    app.shoot_looks("videos-new", f"/channels/{channel['id']}/videos/new", dialog_ready, whole=False)
    app.shoot_looks("videos-list", f"/channels/{channel['id']}/videos", lambda app, lang: app.wait_for(
        "the thumbnails", "return [...document.querySelectorAll('li img')].every((img) => img.complete && img.naturalWidth > 0)"))
