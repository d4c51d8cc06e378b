"""The channel settings page in the real window: the publishing period and the scene-generation
prompts typed and saved, and the voice-over settings chosen from what a loopback ElevenLabs
answers; each checked in the channel's settings.json."""
import os

from harness.disk import read_json
from harness.fakes import elevenlabs_service, model, voice
from harness.fields import labelled
from harness.records import make_channel
from harness.texts import text

FAKES = ("elevenlabs",)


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


ACCOUNTS = {
    "sk_window_main_1": {"tier": "creator", "used": 1200, "limit": 10000,
                         "voices": [voice("v-anna", "Anna", "cloned"), voice("v-bob", "Bob", labels={"accent": "british"})],
                         "models": [model("eleven_turbo_v2", "Turbo"), model("eleven_multilingual_v2", "Multilingual", ["Ukrainian"])]},
    "sk_window_spare_2": {"voices": [voice("v-cleo", "Cleo")], "models": [model("eleven_flash_v2", "Flash")]},
}


def flow_voice_over_settings(app):
    """the voice-over section asks ElevenLabs only once opened, with the chosen key; the voice,
    model and stability chosen are stored, and another key's voice after it"""
    fake = app.fakes["elevenlabs"]
    fake.respond = elevenlabs_service(ACCOUNTS)
    channels = app.use_channels_folder()
    keys = [{"id": "", "name": "Main", "key": "sk_window_main_1"}, {"id": "", "name": "Spare", "key": "sk_window_spare_2"}]
    assert app.api("PUT", "/settings", json={"baseFolder": channels, "elevenLabsKeys": keys})["status"] == 200
    main, spare = (key["id"] for key in app.api("GET", "/settings")["body"]["elevenLabsKeys"])
    made = make_channel(app, "Travel")
    stored_path = os.path.join(channels, "Travel", "settings.json")
    route = f"/channels/{made['id']}/settings"

    app.open(route)
    app.element("input[name=days]")
    assert fake.requests == [], "nothing is asked before the section is opened"
    app.click(app.element("button", part=text("en", "elevenLabs.title")))
    voices = labelled(app, text("en", "elevenLabs.voice"))
    app.element("p", text("en", "elevenLabs.plan", tier="creator"))
    asked = sorted((request["headers"]["xi-api-key"], request["path"].split("?")[0]) for request in fake.requests)
    assert asked == [("sk_window_main_1", "/v1/models"), ("sk_window_main_1", "/v1/user/subscription"),
                     ("sk_window_main_1", "/v2/voices")], asked
    app.fill(voices, "v-bob")
    app.fill(labelled(app, text("en", "elevenLabs.model")), "eleven_turbo_v2")
    stability = app.element("input[type=range]")
    app.fill(stability, "0.3")
    app.click(app.element("button[type=submit]"))
    app.element("[role=status]", text("en", "channelSettings.saved"))
    assert read_json(stored_path)["elevenLabs"] == {
        "keyId": main, "voiceId": "v-bob", "voiceName": "Bob", "modelId": "eleven_turbo_v2", "modelName": "Turbo",
        "stability": 0.3, "similarity": 0.75}, read_json(stored_path)

    app.shoot_looks("channel-voice-over", route, lambda app, lang: (
        app.click(app.element("button", part=text(lang, "elevenLabs.title"))),
        app.element("p", text(lang, "elevenLabs.plan", tier="creator"))))

    app.open(route)
    app.click(app.element("button", part=text("en", "elevenLabs.title")))
    app.fill(labelled(app, text("en", "elevenLabs.key")), spare)
    app.wait_for("the spare key's voice", lambda: app.value(labelled(app, text("en", "elevenLabs.voice"))) == "v-cleo")
    app.wait_for("the spare key's model", lambda: app.value(labelled(app, text("en", "elevenLabs.model"))) == "eleven_flash_v2")
    app.click(app.element("button[type=submit]"))
    app.element("[role=status]", text("en", "channelSettings.saved"))
    stored = read_json(stored_path)["elevenLabs"]
    assert (stored["keyId"], stored["voiceId"], stored["modelId"], stored["stability"]) == (
        spare, "v-cleo", "eleven_flash_v2", 0.3), stored
