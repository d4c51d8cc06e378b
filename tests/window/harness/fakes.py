"""Loopback stand-ins for the outside services: ElevenLabs and the uv release download. A flow
file names the ones it needs (`FAKES = ("elevenlabs", "uv")`); the program is started with
`--elevenlabs-base` / `--uv-base` pointing at them, and a flow says how they answer
(`respond`) and reads what they were asked (`requests`)."""
import contextlib
import hashlib
import http.server
import io
import json
import math
import os
import struct
import tarfile
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
STUBS = os.path.normpath(os.path.join(HERE, "..", "..", "transcribe", "fakes"))
UV_ARCHIVE = "uv-x86_64-unknown-linux-gnu.tar.gz"


def not_found(request):
    return {"status": 404, "json": {"detail": "not found"}}


class Loopback:
    """An HTTP server on a loopback port. `respond(request)` gets {method, path, headers, body}
    and gives {status, headers, json} or {status, headers, body}; every request is kept in
    `requests` with the time `at` it came (time.monotonic())."""

    def __init__(self, option):
        self.option = option
        self.requests = []
        self.respond = not_found
        fake = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def answer(self):
                length = int(self.headers.get("Content-Length") or 0)
                request = {"method": self.command, "path": self.path, "at": time.monotonic(),
                           "headers": {key.lower(): value for key, value in self.headers.items()},
                           "body": self.rfile.read(length)}
                fake.requests.append(request)
                try:
                    answer = fake.respond(request) or not_found(request)
                except Exception as error:  # a fault of the flow's answer is the backend's 500
                    answer = {"status": 500, "body": repr(error).encode()}
                headers = dict(answer.get("headers", {}))
                body = answer.get("body", b"")
                if "json" in answer:
                    headers.setdefault("Content-Type", "application/json")
                    body = json.dumps(answer["json"]).encode()
                self.send_response(answer.get("status", 200))
                for key, value in headers.items():
                    self.send_header(key, value)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            do_GET = do_POST = do_PUT = do_DELETE = answer

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    @property
    def args(self):
        return [self.option, self.url]

    def env(self, home):
        return {}

    def reset(self):
        self.requests.clear()
        self.respond = not_found

    def close(self):
        self.server.shutdown()
        self.server.server_close()


# ElevenLabs as the service answers, an account per API key.

def voice(voice_id, name, category="premade", labels=None, preview_url=None):
    return {"voice_id": voice_id, "name": name, "category": category, "labels": labels or {},
            "preview_url": preview_url}


def model(model_id, name, languages=(), max_characters=None, cost_factor=1):
    return {"model_id": model_id, "name": name, "description": f"{name} model", "can_do_text_to_speech": True,
            "languages": [{"name": language} for language in languages],
            "max_characters_request_subscribed_user": max_characters, "token_cost_factor": cost_factor}


def tone_pcm(rate, seconds=0.5):
    """A 440 Hz tone as the raw 16-bit mono PCM the service sends."""
    samples = round(rate * seconds)
    return struct.pack(f"<{samples}h", *(round(8000 * math.sin(2 * math.pi * 440 * i / rate)) for i in range(samples)))


def elevenlabs_service(accounts):
    """accounts: {api key: {tier, used, limit, reset_unix, voices: [voice()], models: [model()],
    speech: (request, voice id, rate) -> answer (a tone by default)}}."""
    def respond(request):
        account = accounts.get(request["headers"].get("xi-api-key"))
        if account is None:
            return {"status": 401, "json": {"detail": {"status": "invalid_api_key", "message": "Invalid API key"}}}
        url = urllib.parse.urlsplit(request["path"])
        if url.path == "/v1/user/subscription":
            return {"json": {"tier": account.get("tier", "free"), "character_count": account.get("used", 0),
                             "character_limit": account.get("limit", 10000),
                             "next_character_count_reset_unix": account.get("reset_unix")}}
        if url.path == "/v1/models":
            return {"json": account.get("models", [])}
        if url.path.startswith("/v2/voices"):
            voices = account.get("voices", [])
            return {"json": {"voices": voices, "has_more": False, "total_count": len(voices)}}
        if request["method"] == "POST" and url.path.startswith("/v1/text-to-speech/"):
            voice_id = urllib.parse.unquote(url.path[len("/v1/text-to-speech/"):])
            rate = int(urllib.parse.parse_qs(url.query).get("output_format", ["pcm_44100"])[0].removeprefix("pcm_"))
            speech = account.get("speech")
            if speech:
                return speech(request, voice_id, rate)
            return {"headers": {"Content-Type": "application/octet-stream"}, "body": tone_pcm(rate)}
        return not_found(request)
    return respond


# The uv release: the backend's own stand-ins (tests/transcribe/fakes: uv, nvidia-smi and a
# recogniser that answers from a plan), packed as the archive the backend downloads.

class UvRelease(Loopback):
    def env(self, home):
        """The program's environment: the stand-ins on its PATH, the recogniser's plan in its home."""
        return {"PATH": f"{os.path.join(STUBS, 'bin')}:{os.environ['PATH']}", "FAKE_UV_PYTHON": "/usr/bin/python3",
                "FAKE_UV_SITE": os.path.join(STUBS, "site"), "FAKE_NVIDIA_SMI": "fail",
                "FAKE_WHISPER_PLAN": os.path.join(home, "whisper-plan.json")}

    def serve_release(self):
        """Answers as the release download does."""
        archive = io.BytesIO()
        with tarfile.open(fileobj=archive, mode="w:gz") as tar:
            tar.add(os.path.join(STUBS, "uv"), arcname="uv-x86_64-unknown-linux-gnu/uv")
        data = archive.getvalue()
        checksum = f"{hashlib.sha256(data).hexdigest()}  {UV_ARCHIVE}\n".encode()

        def respond(request):
            if request["path"] == f"/{UV_ARCHIVE}":
                return {"headers": {"Content-Type": "application/gzip"}, "body": data}
            if request["path"] == f"/{UV_ARCHIVE}.sha256":
                return {"headers": {"Content-Type": "text/plain"}, "body": checksum}
            return not_found(request)
        self.respond = respond


def plan_recognition(home, plan):
    """What the recogniser hears: {segments: [[[word, start, end], ...], ...], hang?: true}."""
    with open(os.path.join(home, "whisper-plan.json"), "w") as file:
        json.dump(plan, file)


FAKE_KINDS = {"elevenlabs": lambda: Loopback("--elevenlabs-base"), "uv": lambda: UvRelease("--uv-base")}


@contextlib.contextmanager
def start_fakes(names):
    fakes = {}
    try:
        for name in names:
            fakes[name] = FAKE_KINDS[name]()
        yield fakes
    finally:
        for fake in fakes.values():
            fake.close()

