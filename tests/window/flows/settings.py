"""The settings page in the real window: the agreement gate, the channels folder chosen in the
system's folder dialog, the transcription settings and the ElevenLabs keys saved into
config.json, and the refusals that store nothing."""
import os

from harness.disk import read_json
from harness.fields import field_message
from harness.texts import text


def config(app):
    return read_json(os.path.join(app.config_dir, "config.json"))


def save(app):
    app.click(app.element("button[type=submit]"))


def choose_folder(app, folder):
    """Chooses a folder in the system's folder dialog: its location typed, as a user may."""
    app.click(app.element("button", text("en", "settings.choose")))
    dialog = app.wait_for("the folder dialog", lambda: app.desktop.windows("^" + text("en", "settings.baseFolder") + "$"))
    app.desktop.xdotool("windowfocus", "--sync", dialog[0])
    app.desktop.key("ctrl+l")
    app.desktop.type(folder + "/")
    app.desktop.key("Return")
    app.wait_for("the chosen folder", lambda: app.value(app.element("input[name=baseFolder]")) == folder)
    app.wait_for("the dialog to close", lambda: not app.desktop.windows("^" + text("en", "settings.baseFolder") + "$"))


def flow_agreement_and_save(app):
    """the agreement is accepted through its gate; the folder from the dialog, the model, the
    audio language and two keys are stored, the keys encrypted"""
    app.open("/settings?missing=1")
    gate = app.element("[role=dialog]")
    app.click(app.element("label", text("en", "legal.accept"), within=gate))
    accept = app.element("button", text("en", "legal.acceptButton"), within=gate)
    app.wait_for("the accept button to be enabled", "return !arguments[0].disabled", accept)
    app.click(accept)
    app.wait_for("the gate to close", "return !document.querySelector('[role=dialog]')")
    assert config(app)["eulaAccepted"], config(app)
    app.element("[role=status]", text("en", "settings.missingFolder"))

    folder = os.path.join(app.home, "My channels")
    os.makedirs(folder)
    choose_folder(app, folder)
    app.fill(app.element("select[name=whisperModel]"), "medium")
    app.fill(app.element("select[name=whisperLanguage]"), "uk")
    add = app.element("button", text("en", "settings.addKey"))
    key_fields = f"input[aria-label='{text('en', 'settings.keyValue')}']"
    for count, key in enumerate(("sk_window_main_1", "sk_window_spare_2"), 1):
        app.click(add)
        # The new row comes with the next render; typing before it would go into the last one.
        fields = app.wait_for(f"key row {count}", lambda: len(found := app.find_all(key_fields)) == count and found)
        app.type(fields[-1], key)
    app.type(app.element(f"input[aria-label='{text('en', 'settings.keyName')}']"), "Main")
    save(app)
    app.element("form [role=status]", text("en", "settings.saved"))

    stored = config(app)
    assert (stored["baseFolder"], stored["whisperModel"], stored["whisperLanguage"]) == (folder, "medium", "uk"), stored
    keys = stored["elevenLabsKeys"]
    assert [key["name"] for key in keys] == ["Main", text("en", "elevenLabs.defaultName", part="server", n=2)], keys
    assert all(key["key"].startswith("enc:v1:") and "sk_window" not in key["key"] for key in keys), keys
    with open(os.path.join(app.config_dir, "config.json"), encoding="utf-8") as file:
        assert "sk_window" not in file.read(), "no key is stored in clear"
    given = app.api("GET", "/settings")["body"]["elevenLabsKeys"]
    assert [key["key"] for key in given] == ["sk_window_main_1", "sk_window_spare_2"], given
    # The list starts again from the stored keys: names given, every key hidden.
    app.wait_for("the stored names", lambda: [app.value(field) for field in app.find_all(
        f"input[aria-label='{text('en', 'settings.keyName')}']")] == [key["name"] for key in keys])

    def ready(app, lang):
        app.element(f"input[aria-label='{text(lang, 'settings.keyName')}']")
    app.shoot_looks("settings", "/settings", ready)


def flow_refusals_store_nothing(app):
    """a folder that does not exist and a key entered twice are refused at their fields; nothing
    is stored and the page keeps what was typed"""
    folder = app.use_channels_folder("Channels")
    with open(os.path.join(app.config_dir, "config.json"), "rb") as file:
        before = file.read()
    app.open("/settings")
    missing = os.path.join(app.home, "Nowhere")
    field = app.element("input[name=baseFolder]")
    app.type(field, missing)
    save(app)
    app.wait_for("the folder's refusal", lambda: field_message(app, field) == text("en", "folderMissing", part="server"))
    assert app.value(field) == missing

    app.type(field, folder)
    add = app.element("button", text("en", "settings.addKey"))
    for _ in range(2):
        app.click(add)
        app.type(app.find_all(f"input[aria-label='{text('en', 'settings.keyValue')}']")[-1], "sk_twice")
    save(app)
    duplicate = text("en", "elevenLabs.duplicateKey", part="server")
    app.element("form .text-error-500", duplicate)
    assert [app.value(key) for key in app.find_all(f"input[aria-label='{text('en', 'settings.keyValue')}']")] == \
        ["sk_twice", "sk_twice"]
    with open(os.path.join(app.config_dir, "config.json"), "rb") as file:
        assert file.read() == before, "config.json is as it was"
    app.shot("settings-refused-en-light")
