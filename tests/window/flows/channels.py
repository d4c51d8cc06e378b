"""The channel forms in the real window: a new channel with a picture chosen (and one chosen, then
removed), and the edit page replacing, then removing the picture, renaming and hiding the
channel; each checked in the channel's folder and the root settings.json."""
import os

from harness.disk import names, read_json
from harness.fields import picture_field
from harness.media import png
from harness.records import make_channel
from harness.texts import text

RED = png(160, 90, (240, 68, 56))
GREEN = png(160, 90, (18, 183, 106))


def open_new_channel(app):
    app.open("/channels")
    app.click(app.element("a", text("en", "channels.add")))
    return app.element("[role=dialog]")


def card(app, name):
    return app.find(f'li[data-channel-id] a[title="{name}"]')


def submit_and_wait_for_card(app, within, name):
    app.click(app.element("button[type=submit]", within=within))
    app.wait_for(f"the card of {name}", lambda: card(app, name))


def choose_picture(app, name, data, kind="image/png"):
    app.choose_files(picture_field(app, "image")["input"], (name, data, kind))
    app.wait_for(f"the preview of {name}", lambda: (picture_field(app, "image")["preview"] or "").startswith("blob:"))


def flow_new_channel_with_a_picture(app):
    """a new channel with a picture stores it under the channel's folder; one chosen and then
    removed stores none"""
    channels = app.use_channels_folder()
    dialog = open_new_channel(app)
    app.type(app.element("input[name=name]", within=dialog), "Mountains")
    choose_picture(app, "mountains.png", GREEN)
    app.shot("new-channel-picked-en-light", whole=False)
    submit_and_wait_for_card(app, dialog, "Mountains")
    folder = os.path.join(channels, "Mountains")
    stored = read_json(os.path.join(folder, "settings.json"))
    assert stored["name"] == "Mountains" and stored["image"] == "channel_image.png", stored
    with open(os.path.join(folder, "channel_image.png"), "rb") as file:
        assert file.read() == GREEN, "the picture is stored as chosen"
    picture = app.wait_for("the card's picture", """const img = document.querySelector('li[data-channel-id] img');
        return img && img.complete && img.naturalWidth === 160 && img.getAttribute('src')""")
    assert picture.startswith("api://localhost/channels/") and "/image?v=" in picture, picture

    dialog = open_new_channel(app)
    app.type(app.element("input[name=name]", within=dialog), "Rivers")
    choose_picture(app, "rivers.png", RED)
    app.click(app.element("button", text("en", "imageField.remove"), within=dialog))
    app.wait_for("the picture to go", lambda: picture_field(app, "image")["preview"] is None)
    submit_and_wait_for_card(app, dialog, "Rivers")
    folder = os.path.join(channels, "Rivers")
    assert read_json(os.path.join(folder, "settings.json"))["image"] is None
    assert not [name for name in names(folder) if name.startswith("channel_image")], names(folder)

    def shown(app, lang):
        app.wait_for("the cards' pictures", "return [...document.querySelectorAll('li[data-channel-id] img')]"
                     ".every((img) => img.complete && img.naturalWidth > 0)")
    app.shoot_looks("channels-list", "/channels", shown)


def flow_edit_channel_picture(app):
    """the edit page replaces the picture, renames the channel, then removes the picture and
    hides the channel"""
    channels = app.use_channels_folder()
    made = make_channel(app, "Forest", picture=RED)
    folder = os.path.join(channels, "Forest")
    app.open("/channels")
    app.click(app.element(f'li[data-channel-id="{made["id"]}"] a[aria-label="{text("en", "common.edit")}"]'))
    name = app.element("input[name=name]")
    app.wait_for("the stored picture", lambda: (picture_field(app, "image")["preview"] or "").startswith("api://"))
    app.type(name, "Forest at dawn")
    choose_picture(app, "dawn.png", GREEN)
    submit_and_wait_for_card(app, app.element("form[method=post]"), "Forest at dawn")
    stored = read_json(os.path.join(folder, "settings.json"))
    assert stored["name"] == "Forest at dawn" and stored["image"] == "channel_image.png", stored
    with open(os.path.join(folder, "channel_image.png"), "rb") as file:
        assert file.read() == GREEN, "the new picture replaced the old"
    assert "Forest" in names(channels), "the folder keeps its name"

    route = f"/channels/{made['id']}/edit"

    def ready(app, lang):
        app.wait_for("the stored picture", """const img = document.querySelector('[role=group] img');
            return img && img.complete && img.naturalWidth > 0""")
    app.shoot_looks("channel-edit", route, ready)

    app.open(route)
    app.click(app.element("button", text("en", "imageField.remove")))
    app.click(app.element("label", part=text("en", "channels.visibilityHint")))
    app.wait_for("the box to be unticked", "return !document.querySelector('input[name=visible]').checked")
    app.click(app.element("button[type=submit]"))
    app.wait_for("the channel list", lambda: app.route() == "/channels")
    stored = read_json(os.path.join(folder, "settings.json"))
    assert stored["image"] is None, stored
    assert not [name for name in names(folder) if name.startswith("channel_image")], names(folder)
    root = read_json(os.path.join(channels, "settings.json"))
    assert root["channels"]["Forest"]["visible"] is False, root
