"""Files that flows hand to the page, made here byte for byte: pictures and sound."""
import math
import struct
import zlib


def png(width=64, height=36, rgb=(70, 95, 255), size=None):
    """A PNG of one colour; `size` pads it with bytes after its end to exactly that many."""
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    image = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b"")
    return image if size is None else image + bytes(size - len(image))


# The largest picture the forms take, in bytes.
PICTURE_LIMIT = 2 * 1024 * 1024


def wav_samples(rate, channels, samples):
    """A 16-bit PCM WAV of `samples` (-1..1, the channels interleaved)."""
    data = struct.pack(f"<{len(samples)}h", *(round(value * 32767) for value in samples))
    return (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt "
            + struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * channels * 2, channels * 2, 16)
            + b"data" + struct.pack("<I", len(data)) + data)


def wav_level(rate, channels, frames, level):
    """A 16-bit PCM WAV whose every sample is `level`."""
    return wav_samples(rate, channels, [level] * (frames * channels))


def wav(seconds=1.0, rate=16000, level=0.0):
    """A 16-bit mono PCM WAV of `seconds` whose every sample is `level` (-1..1)."""
    return wav_level(rate, 1, round(seconds * rate), level)


def wav_tone(seconds, frequency, rate=44100):
    """A mono sine tone at half the full level."""
    return wav_samples(rate, 1, [0.5 * math.sin(2 * math.pi * frequency * i / rate) for i in range(round(seconds * rate))])


def wav_header(data):
    """The fields of a 44-byte WAV header, as a reader of the file sees them."""
    riff_size, = struct.unpack_from("<I", data, 4)
    format_code, channels, rate, byte_rate, block, bits = struct.unpack_from("<HHIIHH", data, 20)
    data_size, = struct.unpack_from("<I", data, 40)
    return {"riff": data[:4] + data[8:16], "riffSize": riff_size, "format": format_code, "channels": channels,
            "rate": rate, "byteRate": byte_rate, "block": block, "bits": bits, "data": data[36:40],
            "dataSize": data_size}
