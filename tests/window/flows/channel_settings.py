"""The channel settings page in the real window: the publishing period and the scene-generation
prompts typed and saved, with the voice-over settings that go with them, checked in the
channel's settings.json."""
import os

from harness.disk import read_json
from harness.records import make_channel
from harness.texts import text


def flow_channel_settings_save(app):
    """the period and two prompts are stored; the first key goes with the voice-over settings;
    a period the page refuses stores nothing"""
    channels = app.use_channels_folder()
    keys = [{"id": "", "name": "Main", "key": "sk_window_flow_key_1"}]
    assert app.api("PUT", "/settings", json={"baseFolder": channels, "elevenLabsKeys": keys})["status"] == 200
    made = make_channel(app, "Travel")
    stored_path = os.path.join(channels, "Travel", "settings.json")
    key_id = app.api("GET", "/settings")["body"]["elevenLabsKeys"][0]["id"]

    app.open("/channels")
    app.click(app.element(f'li[data-channel-id="{made["id"]}"] a[aria-label="{text("en", "channelSettings.iconLabel")}"]'))
    days = app.element("input[name=days]")
    app.type(days, "7")
    app.click(app.element("button", part=text("en", "channelSettings.scenesPrompts")))
    add = app.element("button", text("en", "channelSettings.scenesPromptAdd"))
    app.click(add)
    app.type(app.element("input[placeholder='%s']" % text("en", "channelSettings.scenesPromptNamePlaceholder")), "Style")
    app.type(app.element("textarea"), "Warm light, soft colours.")
    app.click(add)
    rows = app.wait_for("two prompt rows", lambda: len(app.find_all("textarea")) == 2 and app.find_all("textarea"))
    long_prompt = " ".join(["Keep the hero in frame."] * 400)
    app.fill(rows[1], long_prompt)
    app.fill(app.find_all("input[placeholder='%s']" % text("en", "channelSettings.scenesPromptNamePlaceholder"))[1],
             "Ділова мова")
    app.click(app.element("button[type=submit]"))
    app.element("[role=status]", text("en", "channelSettings.saved"))

    stored = read_json(stored_path)
    assert stored["days"] == 7, stored
    prompts = [(prompt["name"], prompt["prompt"]) for prompt in stored["scenesGenerationPrompts"]]
    assert prompts == [("Style", "Warm light, soft colours."), ("Ділова мова", long_prompt)], prompts
    assert all(len(prompt["id"]) == 36 for prompt in stored["scenesGenerationPrompts"]), stored
    assert stored["elevenLabs"]["keyId"] == key_id, stored

    app.shoot_looks("channel-settings", f"/channels/{made['id']}/settings", lambda app, lang: app.click(
        app.element("button", part=text(lang, "channelSettings.scenesPromptsCount", count=2))))

    # The web view's own check refuses a period outside 1..365 before anything is sent.
    app.open(f"/channels/{made['id']}/settings")
    app.type(app.element("input[name=days]"), "0")
    app.click(app.element("button[type=submit]"))
    app.wait_for("the refused period", "return document.querySelector('input[name=days]').matches(':invalid')")
    assert app.value(app.element("input[name=days]")) == "0"
    assert read_json(stored_path)["days"] == 7
