"""Channels and videos made through the backend's API in the page, for flows about something else."""
import json

from .media import wav

# Two sentences timed two seconds apart, and their scenes as the page builds them.
TRANSCRIPT = "[00:00] The stars come out.\n[00:02] The milky way rises."
SCENES = [{"number": 1, "key": "00-00", "start": "00:00", "end": "00:02", "duration": 2, "text": "The stars come out."},
          {"number": 2, "key": "00-02", "start": "00:02", "end": "00:03", "duration": 1, "text": "The milky way rises."}]


def expect_status(answer, status, what):
    assert answer["status"] == status, f"{what} answered {answer}"
    return answer["body"]


def make_channel(app, name, picture=None, prompts=None):
    """A channel, with a picture (bytes) and scene-generation prompts ([(name, prompt)]) when given."""
    files = {"image": ("picture.png", picture, "image/png")} if picture else None
    channel = expect_status(app.api("POST", "/channels", fields={"name": name}, files=files), 201, f"creating {name}")
    if prompts:
        rows = [{"id": "", "name": row_name, "prompt": prompt} for row_name, prompt in prompts]
        expect_status(app.api("PUT", f"/channels/{channel['id']}/settings", json={"scenesGenerationPrompts": rows}),
                      200, "storing the prompts")
    return channel


def make_video(app, channel, title, audio_seconds=None, scenes=False, thumbnail=None, **texts):
    """A video of `channel`: one WAV of that length when given, the two sentences' transcript
    and scene list when `scenes`, a thumbnail (bytes) and the texts (`script`, `transcript`,
    `generationResult`) given; gives {id, api, page}."""
    videos = f"/channels/{channel['id']}/videos"
    video = expect_status(app.api("POST", videos, fields={"title": title}), 201, f"creating {title}")
    api = f"{videos}/{video['id']}"
    if audio_seconds:
        expect_status(app.api("POST", f"{api}/audio", files={"file": ("voice.wav", wav(audio_seconds), "audio/wav")}),
                      201, "storing the audio")
    if scenes:
        texts = {"script": "The stars come out. The milky way rises.", "transcript": TRANSCRIPT,
                 "scenes": json.dumps(SCENES), **texts}
    files = {"thumbnail": ("thumbnail.png", thumbnail, "image/png")} if thumbnail else None
    if texts or files:
        expect_status(app.api("PATCH", api, fields={"title": title, **texts}, files=files), 200, "storing the texts")
    return {"id": video["id"], "api": api, "page": f"{api}/edit"}
