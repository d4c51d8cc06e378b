"""A stand-in for faster-whisper that returns scripted words.

The plan is the JSON file named by FAKE_WHISPER_PLAN:
  segments: [[[word, start, end], ...], ...]  (one list of words per segment)
  duration: the audio's duration in seconds (default 10)
  fail_devices: devices on which loading the model fails
  hang: true to block in recognition until killed
  record: a file that receives the arguments of the calls as JSON
"""

import json
import os
import time
from types import SimpleNamespace


def _plan():
    path = os.environ.get("FAKE_WHISPER_PLAN")
    if not path:
        return {}
    with open(path, encoding="utf-8") as handle:
        return json.load(handle)


def _record(entry):
    path = _plan().get("record")
    if path:
        with open(path, "a", encoding="utf-8") as handle:
            handle.write(json.dumps(entry, ensure_ascii=False) + "\n")


class WhisperModel:
    def __init__(self, model_size_or_path, device="auto", compute_type="default", download_root=None, **kwargs):
        _record({"call": "model", "model": model_size_or_path, "device": device, "compute_type": compute_type,
                 "download_root": download_root, "ld_library_path": os.environ.get("LD_LIBRARY_PATH", "")})
        if device in _plan().get("fail_devices", []):
            raise RuntimeError(f"CUDA failed on {device}")
        self.device = device

    def transcribe(self, audio, **options):
        plan = _plan()
        _record({"call": "transcribe", "samples": int(len(audio)), "dtype": str(audio.dtype),
                 "options": {k: v for k, v in options.items()}})
        if plan.get("hang"):
            while True:
                time.sleep(1)

        def segments():
            for words in plan.get("segments", []):
                items = [SimpleNamespace(word=w, start=s, end=e) for w, s, e in words]
                end = items[-1].end if items else 0.0
                yield SimpleNamespace(words=items, end=end)

        return segments(), SimpleNamespace(duration=plan.get("duration", 10.0))
