"""The audio step in the real window: tracks chosen through the file input and dragged from the
desktop, the join into one WAV, the tracks' players, the voice-over against the ElevenLabs fake
and transcriptions run by the backend's stand-ins for uv and the recogniser; each checked by
what lands in the video folder."""
import json
import os

from harness.disk import find_file, read_bytes, read_json
from harness.fakes import elevenlabs_service, plan_recognition, tone_pcm
from harness.media import wav_header, wav_level
from harness.texts import text

FAKES = ("elevenlabs", "uv")

MERGED = "Обʼєднане аудіо.wav"
# 0.5 s of mono at 16 kHz, 0.25 s of stereo and 0.1 s of mono at 44.1 kHz: 22,050, 11,025 and
# 4,410 frames once joined.
TAKES = {"take 1.wav": wav_level(16000, 1, 8000, 0.25), "take 2.wav": wav_level(44100, 2, 11025, -0.5),
         "take 3.wav": wav_level(44100, 1, 4410, 0.25)}


def make_video(app, script="Hello.", transcript=None, tracks=()):
    """A channel "Audio" with the video "Voice", its texts and the stored `tracks` ((name, bytes))."""
    channels = app.use_channels_folder()
    channel = app.api("POST", "/channels", fields={"name": "Audio"})["body"]
    video = app.api("POST", f"/channels/{channel['id']}/videos", fields={"title": "Voice"})["body"]
    base = f"/channels/{channel['id']}/videos/{video['id']}"
    fields = {"title": "Voice", "script": script}
    if transcript is not None:
        fields["transcript"] = transcript
    answer = app.api("PATCH", base, fields=fields)
    assert answer["status"] == 200, answer
    for name, data in tracks:
        answer = app.api("POST", base + "/audio", files={"file": (name, data, "audio/wav")})
        assert answer["status"] == 201, answer
    return {"channels": channels, "channel": channel["id"], "base": base, "page": base + "/edit?tab=audio",
            "folder": os.path.join(channels, "Audio", "1. Voice")}


LISTED_SCRIPT = """return [...document.querySelectorAll('#panel-audio li')]
    .filter((row) => [...row.querySelectorAll('button')].some((button) => button.textContent === arguments[0]))
    .map((row) => row.querySelector('span[title]').textContent)"""


def listed(app):
    """The names in the track list."""
    return app.run(LISTED_SCRIPT, text("en", "common.delete"))


def upload_errors(app):
    return app.run("return [...document.querySelectorAll('#panel-audio [role=alert] li')].map((item) => item.textContent)")


def answer_question(app, button):
    """Answers the page's confirmation with a real click; gives the question's text."""
    dialog = app.element("[role=dialog]")
    question = app.text(dialog)
    app.click(app.element("button", button, within=dialog))
    app.wait_for("the question to close", "return !document.querySelector('[role=dialog]')")
    return question


def settled(app, what, read, want):
    """Waits until `read()` gives `want`; fails with the last value it gave."""
    try:
        app.wait_for(f"{what} to be {want!r}", lambda: read() == want)
    except TimeoutError:
        raise AssertionError(f"{what} is {read()!r}, not {want!r}") from None


def panel_button(app, key, lang="en"):
    return app.element("#panel-audio button", text(lang, key))


def flow_tracks_join_and_players(app):
    """a file chosen and two dragged from the desktop are stored as they are; the join lands as
    one 16-bit stereo WAV of all three in order; every player plays its track from memory"""
    made = make_video(app, transcript="[00:00.2] Hello.")
    app.open(made["page"])
    app.element("#panel-audio p", text("en", "audio.none"))

    # A file the page refuses goes with the chosen one; its message stays and nothing of it is sent.
    app.choose_files(app.element("#panel-audio input[type=file]"), ("take 1.wav", TAKES["take 1.wav"], "audio/wav"),
                     ("fake.mp3", b"<html><body>not audio</body></html>", "audio/mpeg"))
    app.wait_for("the chosen track", lambda: listed(app) == ["take 1"] and upload_errors(app))
    assert upload_errors(app) == [text("en", "audio.badContent", name="fake.mp3")], upload_errors(app)

    paths = []
    for name in ("take 2.wav", "take 3.wav"):
        paths.append(os.path.join(app.home, name))
        with open(paths[-1], "wb") as file:
            file.write(TAKES[name])
    zone = app.run("return arguments[0].parentElement", app.element("#panel-audio p", part=text("en", "audio.dropHere")))
    app.desktop.drag_files(app.drag_source, paths, app.screen_point(zone), lambda: len(listed(app)) == 3)
    assert listed(app) == ["take 1", "take 2", "take 3"], listed(app)
    assert upload_errors(app) == [], upload_errors(app)
    assert app.run("return arguments[0].className", zone).count("border-brand-500") == 0, "the drop ends the highlight"
    for name, data in TAKES.items():
        assert read_bytes(os.path.join(made["folder"], name)) == data, f"{name} is stored as it was"
    assert not find_file(made["folder"], "fake.mp3")

    app.click(panel_button(app, "audio.merge"))
    app.element("#panel-audio p", text("en", "audio.mergedFrom", list="take 1 + take 2 + take 3"))
    joined = read_bytes(os.path.join(made["folder"], MERGED))
    # The tracks' lengths as this web view decodes them at 44.1 kHz.
    frames = app.run("""return (async (base) => {
        const tracks = await (await fetch(base + '/audio')).json();
        const context = new OfflineAudioContext(1, 1, 44100);
        const lengths = [];
        for (const track of tracks.filter((track) => track.source === 'original'))
            lengths.push((await context.decodeAudioData(await (await fetch(track.url)).arrayBuffer())).length);
        return lengths;
    })(arguments[0])""", "api://localhost" + made["base"])
    assert all(abs(got - want) <= 2 for got, want in zip(frames, (22050, 11025, 4410))), frames
    size = sum(frames) * 4
    assert wav_header(joined) == {"riff": b"RIFFWAVEfmt ", "riffSize": 36 + size, "format": 1, "channels": 2,
                                  "rate": 44100, "byteRate": 176400, "block": 4, "bits": 16, "data": b"data",
                                  "dataSize": size}, wav_header(joined)
    assert len(joined) == 44 + size, len(joined)

    # In list order; the mono takes fill both channels (looked at in each part's middle, away
    # from the resampler's edges): 0.25 is 8,191 and -0.5 is -16,384.
    def frame(n):
        return (int.from_bytes(joined[44 + 4 * n:46 + 4 * n], "little", signed=True),
                int.from_bytes(joined[46 + 4 * n:48 + 4 * n], "little", signed=True))
    middles = [frames[0] // 2, frames[0] + frames[1] // 2, frames[0] + frames[1] + frames[2] // 2]
    for at, level in zip(middles, (8191, -16384, 8191)):
        left, right = frame(at)
        assert abs(left - level) <= 4 and left == right, f"frame {at}: {(left, right)} for {level}"

    # The joined track is now the transcription's track: the last scene ends where it does.
    # The first track's end is there before the join's: the wait is for the joined one's.
    end = f"00:00.{int(sum(frames) / 44100 * 10 + 0.5)}"
    last_end = """const scenes = JSON.parse(document.querySelector('input[name=scenes]').value);
        return scenes.length ? scenes[scenes.length - 1].end : null"""
    settled(app, "the scene list's end", lambda: app.run(last_end), end)

    # Each player starts from its own button, pressed with real input, as this web view lets only a
    # user's gesture start a player; its file is fetched then into a blob: address.
    while (button := app.find("#panel-audio button[aria-label]")) is not None:
        app.run("arguments[0].dataset.pressed = ''", button)
        app.click(button)
        app.wait_for("the player to take over from its button", "return !document.querySelector('#panel-audio [data-pressed]')")
    players = app.wait_for("the players' files", """const players = [...document.querySelectorAll('#panel-audio audio')];
        if (players.some((player) => !player.src || player.readyState < 1 && !player.error)) return null;
        return players.map((player) => ({ blob: player.src.startsWith('blob:'), error: player.error && player.error.code,
                                          duration: Math.round(player.duration * 100) / 100 }))""")
    assert len(players) == 4 and all(player["blob"] and player["error"] is None for player in players), players
    assert sorted(player["duration"] for player in players) == [0.1, 0.25, 0.5, 0.85], players
    app.wait_for("the players to play", """const players = [...document.querySelectorAll('#panel-audio audio')];
        return players.every((player) => !player.paused && player.currentTime > 0 || player.ended)""")
    app.shot("audio-players-en-light")

    def ready(app, lang):
        app.element("#panel-audio p", text(lang, "audio.mergedFrom", list="take 1 + take 2 + take 3"))
    app.shoot_looks("audio-step", made["page"], ready)


def flow_voiceover(app):
    """the voice-over asks with the script's length, sends the trimmed script with the channel's
    voice, and stores the service's sound as a WAV in the video folder"""
    made = make_video(app, script="  Hello there, listener.\r\nA second line.  ")
    keys = [{"id": "", "name": "Studio key", "key": "sk_window_voice"}]
    stored = app.api("PUT", "/settings", json={"baseFolder": made["channels"], "elevenLabsKeys": keys})
    key_id = stored["body"]["elevenLabsKeys"][0]["id"]
    voice = {"keyId": key_id, "voiceId": "voice-1", "voiceName": "Rachel", "modelId": "eleven_multilingual_v2",
             "modelName": "Multilingual v2", "stability": 0.4, "similarity": 0.8}
    answer = app.api("PUT", f"/channels/{made['channel']}/settings", json={"elevenLabs": voice})
    assert answer["status"] == 200, answer
    fake = app.fakes["elevenlabs"]
    fake.respond = elevenlabs_service({"sk_window_voice": {"tier": "creator"}})

    app.open(made["page"])
    app.click(app.element("#panel-audio button", part="Rachel · Multilingual v2"))
    app.element("#panel-audio", part=text("en", "audio.elevenLabsSummary.voiceSettings", stability=40, similarity=80))
    app.shot("voiceover-en-light")
    app.click(panel_button(app, "audio.voiceover.start"))
    # The trimmed script: 22 characters, a line break (CRLF on disk, LF in the field) and 14.
    question = answer_question(app, "OK")
    assert question.startswith(text("en", "audio.voiceover.confirm", voice="Rachel", count=37)), question
    app.element("#panel-audio [role=status]", text("en", "audio.voiceover.done", name="Озвучка ElevenLabs"))
    assert listed(app) == ["Озвучка ElevenLabs"], listed(app)

    spoken = [request for request in fake.requests if request["path"].startswith("/v1/text-to-speech/")]
    assert [request["path"] for request in spoken] == ["/v1/text-to-speech/voice-1?output_format=pcm_24000"], spoken
    body = json.loads(spoken[0]["body"])
    assert body["text"] == "Hello there, listener.\nA second line." and body["model_id"] == "eleven_multilingual_v2", body
    assert spoken[0]["headers"]["xi-api-key"] == "sk_window_voice"
    voiced = read_bytes(os.path.join(made["folder"], "Озвучка ElevenLabs.wav"))
    pcm = tone_pcm(24000)
    assert wav_header(voiced) == {"riff": b"RIFFWAVEfmt ", "riffSize": 36 + len(pcm), "format": 1, "channels": 1,
                                  "rate": 24000, "byteRate": 48000, "block": 2, "bits": 16, "data": b"data",
                                  "dataSize": len(pcm)}, wav_header(voiced)
    assert voiced[44:] == pcm, "the WAV holds the service's sound as it came"

    def ready(app, lang):
        app.click(app.element("#panel-audio button", part="Rachel · Multilingual v2"))
        app.element("#panel-audio", part=text(lang, "audio.elevenLabsSummary.voiceSettings", stability=40, similarity=80))
    app.shoot_looks("voiceover", made["page"], ready, langs=("uk",))
    app.open(made["page"], theme="dark")
    ready(app, "en")
    app.shot("voiceover-en-dark")


def flow_transcription(app):
    """a transcription downloads uv from the loopback release, stamps the script's sentences,
    stores the transcript and the scene list; a second job is shown running and cancelled"""
    uv = app.fakes["uv"]
    uv.serve_release()
    plan_recognition(app.home, {"segments": [[["Hello", 0.5, 0.9], ["world", 1.0, 1.4]],
                                             [["Second", 2.0, 2.3], ["line", 2.4, 2.6]]]})
    made = make_video(app, script="Hello world.\nSecond line.", tracks=[("long take.wav", wav_level(16000, 1, 48000, 0.25))])
    app.open(made["page"])
    app.click(panel_button(app, "audio.transcribe"))
    done = text("en", "audio.transcribeDone", sentences=2, matched=4, total=4)
    app.element("#panel-audio [role=status]", done)
    stamped = "[00:00.5] Hello world.\n[00:02.0] Second line."
    assert app.value(app.element("#panel-audio textarea[name=transcript]")) == stamped
    app.shot("transcribed-en-light")
    with open(os.path.join(made["folder"], "transcription.txt"), "rb") as file:
        assert file.read().decode("utf-8-sig") == stamped.replace("\n", "\r\n")
    # The page sends the new scene list; the last scene ends with the track once the page has
    # read its length, which can come after a first list is stored.
    def stored_scenes():
        scenes = read_json(os.path.join(made["folder"], "settings.json")).get("scenes") or []
        return [(scene["key"], scene["start"], scene["end"]) for scene in scenes]
    settled(app, "the stored scene list", stored_scenes, [("00-00", "00:00.5", "00:02.0"), ("00-02", "00:02.0", "00:03")])
    assert sorted(request["path"] for request in uv.requests) == [
        "/uv-x86_64-unknown-linux-gnu.tar.gz", "/uv-x86_64-unknown-linux-gnu.tar.gz.sha256"], uv.requests

    # The environment is there now: a second job starts at once and hangs in the recogniser.
    plan_recognition(app.home, {"hang": True})
    app.open(made["page"], theme="dark")
    app.click(panel_button(app, "audio.transcribe"))
    assert answer_question(app, "OK").startswith(text("en", "audio.transcribeConfirmReplace")[:40])
    app.element("#panel-audio [role=progressbar]")
    app.shot("transcribing-en-dark")
    app.click(app.element("#panel-audio button", text("en", "common.cancel")))
    app.element("#panel-audio [role=status]", text("en", "audio.transcribeCancelled"))
    assert app.value(app.element("#panel-audio textarea[name=transcript]")) == stamped
    job = app.api("GET", made["base"] + "/audio/transcribe")["body"]
    assert job["status"] == "cancelled", job
    with open(os.path.join(made["folder"], "transcription.txt"), "rb") as file:
        assert file.read().decode("utf-8-sig") == stamped.replace("\n", "\r\n"), "a cancel keeps the transcript"
