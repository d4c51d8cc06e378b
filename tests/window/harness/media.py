"""Files that flows hand to the page: pictures made here, byte for byte."""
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


def wav(seconds=1.0, rate=16000, level=0.0):
    """A 16-bit mono PCM WAV whose every sample is `level` (-1..1)."""
    frames = round(seconds * rate)
    data = struct.pack("<h", round(level * 32767)) * frames
    return (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
            + b"data" + struct.pack("<I", len(data)) + data)
