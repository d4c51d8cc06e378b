"""A stand-in for CTranslate2's device query: FAKE_CUDA_DEVICES devices (default 0)."""

import os


def get_cuda_device_count():
    return int(os.environ.get("FAKE_CUDA_DEVICES", "0"))
