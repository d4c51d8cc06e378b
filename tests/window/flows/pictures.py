"""Bad pictures in every form that carries one, in the real window: a file that is not a picture
by its type or by its content, one too big, and pictures named with "/" or an emoji. A refusal
shows its message at the picture field, stores nothing and keeps the rest of the form; an odd
name is no refusal: the picture is stored under the form's own name for it."""
import os

from harness.disk import names, read_json
from harness.fields import picture_field
from harness.media import PICTURE_LIMIT, png
from harness.records import make_channel, make_video
from harness.texts import text

OLD = png(160, 90, (240, 68, 56))
NOT_A_PICTURE = b"<!doctype html><p>not a picture</p>"


class Form:
    """One form with a picture field: how it is sent, what it has stored, and its text fields."""

    def __init__(self, app, field, submit, stored, text_fields):
        self.app, self.field, self.submit, self.stored, self.text_fields = app, field, submit, stored, text_fields

    def kept(self):
        """The texts of the form's other fields, as the page shows them."""
        return [self.app.value(self.app.element(css)) for css in self.text_fields]


def choose(app, field, name, data, kind):
    app.choose_files(picture_field(app, field)["input"], (name, data, kind))


def check_refusals(app, form, typed):
    """Every refusal at the picture field; nothing stored, the typed fields kept."""
    before = form.stored()
    preview = picture_field(app, form.field)["preview"]
    for name, data, kind, message in [
        ("notes.pdf", b"%PDF-1.4", "application/pdf", text("en", "imageField.onlyFormats")),
        ("huge.png", png(size=PICTURE_LIMIT + 1), "image/png", text("en", "imageField.tooBig")),
    ]:
        choose(app, form.field, name, data, kind)
        shown = app.wait_for(f"the refusal of {name}", lambda: picture_field(app, form.field)["message"] == message
                             and picture_field(app, form.field))
        assert shown["files"] == 0 and shown["preview"] == preview, f"the refused {name} is not kept: {shown}"
    assert form.kept() == typed, form.kept()

    # A type that claims a picture passes the page's check; the backend looks at the content.
    choose(app, form.field, "page.png", NOT_A_PICTURE, "image/png")
    form.submit()
    message = text("en", "imageFormats", part="server")
    app.wait_for("the backend's refusal at the field", lambda: picture_field(app, form.field)["message"] == message)
    assert form.kept() == typed, form.kept()
    assert form.stored() == before, f"nothing is stored: {before} became {form.stored()}"


def stored_picture(folder, stem):
    """The picture file named `stem` in a folder, with the name settings.json gives it."""
    settings = os.path.join(folder, "settings.json")
    if not os.path.exists(settings):
        return None
    pictures = [name for name in names(folder) if name.startswith(stem + ".")]
    data = None
    if pictures:
        with open(os.path.join(folder, pictures[0]), "rb") as file:
            data = file.read()
    stored = read_json(settings)
    return {key: stored.get(key) for key in ("name", "title", "image", "thumbnail")}, pictures, data


def flow_new_channel(app):
    """the new-channel dialog refuses bad pictures at the field; an exact 2 MB picture named with
    an emoji is stored"""
    channels = app.use_channels_folder()
    app.open("/channels/new")
    dialog = app.element("[role=dialog]")
    form = Form(app, "image", lambda: app.click(app.element("button[type=submit]", within=dialog)),
                lambda: stored_picture(os.path.join(channels, "Lakes"), "channel_image"), ["input[name=name]"])
    app.type(app.element("input[name=name]"), "Lakes")
    check_refusals(app, form, ["Lakes"])
    app.shot("new-channel-refused-en-light", whole=False)

    exact = png(size=PICTURE_LIMIT)
    choose(app, "image", "озеро 🙂.png", exact, "image/png")
    form.submit()
    app.wait_for("the channel's card", lambda: app.find('li[data-channel-id] a[title="Lakes"]'))
    assert form.stored() == ({"name": "Lakes", "image": "channel_image.png", "title": None, "thumbnail": None},
                             ["channel_image.png"], exact)


def flow_channel_edit(app):
    """the channel edit page refuses bad pictures at the field and keeps the stored one; a picture
    named with "/" replaces it"""
    channels = app.use_channels_folder()
    made = make_channel(app, "Lakes", picture=OLD)
    folder = os.path.join(channels, "Lakes")
    app.open(f"/channels/{made['id']}/edit")
    form = Form(app, "image", lambda: app.click(app.element("button[type=submit]")),
                lambda: stored_picture(folder, "channel_image"), ["input[name=name]"])
    app.type(app.element("input[name=name]"), "Lakes and rivers")
    check_refusals(app, form, ["Lakes and rivers"])
    assert form.stored()[2] == OLD

    new = png(96, 54, (18, 183, 106))
    choose(app, "image", "photos/lake.png", new, "image/png")
    form.submit()
    app.wait_for("the channel list", lambda: app.route() == "/channels")
    assert form.stored() == ({"name": "Lakes and rivers", "image": "channel_image.png", "title": None, "thumbnail": None},
                             ["channel_image.png"], new)


def flow_new_video(app):
    """the new-video dialog refuses bad pictures at the field; a thumbnail named with "/" and an
    emoji is stored"""
    channels = app.use_channels_folder()
    channel = make_channel(app, "Lakes")
    app.open(f"/channels/{channel['id']}/videos/new")
    dialog = app.element("[role=dialog]")
    folder = os.path.join(channels, "Lakes", "1. Swimming")
    form = Form(app, "thumbnail", lambda: app.click(app.element("button[type=submit]", within=dialog)),
                lambda: stored_picture(folder, "thumbnail"), ["input[name=title]"])
    app.type(app.element("input[name=title]"), "Swimming")
    check_refusals(app, form, ["Swimming"])
    assert not os.path.exists(folder), names(os.path.join(channels, "Lakes"))

    cover = png(96, 54, (70, 95, 255))
    choose(app, "thumbnail", "summer/🏊 cover.png", cover, "image/png")
    form.submit()
    app.wait_for("the video's card", lambda: app.find('li p[title="Swimming"]'))
    assert form.stored() == ({"title": "Swimming", "thumbnail": "thumbnail.png", "name": None, "image": None},
                             ["thumbnail.png"], cover)


def flow_video_page(app):
    """the video page refuses bad thumbnails at the field, on the title step, keeping the other
    steps' typing; an emoji-named thumbnail is then stored with them"""
    channels = app.use_channels_folder()
    video = make_video(app, make_channel(app, "Lakes"), "Swimming", thumbnail=OLD)
    folder = os.path.join(channels, "Lakes", "1. Swimming")
    app.open(video["page"])

    def submit():
        app.press(app.element("#tab-script"))
        app.click(app.element("button[type=submit]", text("en", "common.saveChanges")))
    form = Form(app, "thumbnail", submit, lambda: (stored_picture(folder, "thumbnail"), names(folder)),
                ["input[name=title]", "textarea[name=script]"])
    app.type(app.element("input[name=title]"), "Swimming in May")
    app.fill(app.element("textarea[name=script]"), "Cold water. Warm sun.")
    check_refusals(app, form, ["Swimming in May", "Cold water. Warm sun."])
    app.wait_for("the title step", "return !document.querySelector('#panel-title').hidden")
    assert form.stored()[0][2] == OLD
    app.shot("video-page-refused-en-light")

    cover = png(96, 54, (70, 95, 255))
    choose(app, "thumbnail", "🏊.png", cover, "image/png")
    submit()
    app.wait_for("the save", lambda: app.find("[role=status]", text("en", "video.saved")))
    stored = read_json(os.path.join(folder, "settings.json"))
    assert stored["title"] == "Swimming in May" and stored["thumbnail"] == "thumbnail.png", stored
    with open(os.path.join(folder, "thumbnail.png"), "rb") as file:
        assert file.read() == cover
    with open(os.path.join(folder, "text.txt"), encoding="utf-8") as file:
        assert file.read() == "Cold water. Warm sun."
