#!/usr/bin/env python3
"""Draws the program icon (a play mark on a rounded violet square) as the PNG sizes of the
hicolor theme: tools/icons/make_icons.py data/icons"""
import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 24, 32, 48, 64, 128, 256)
SAMPLES = 4  # per axis, for smooth edges


def inside_rounded_square(x, y, radius):
    cx = min(max(x, radius), 1 - radius)
    cy = min(max(y, radius), 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_play(x, y):
    # A triangle pointing right, centred a little to the right to look balanced.
    ax, ay, bx, by, tx, ty = 0.38, 0.28, 0.38, 0.72, 0.74, 0.50
    def side(px, py, qx, qy):
        return (qx - px) * (y - py) - (qy - py) * (x - px)
    s1, s2, s3 = side(ax, ay, tx, ty), side(tx, ty, bx, by), side(bx, by, ax, ay)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def pixel(px, py, size):
    square = play = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (px + (sx + 0.5) / SAMPLES) / size
            y = (py + (sy + 0.5) / SAMPLES) / size
            if inside_rounded_square(x, y, 0.22):
                square += 1
                if inside_play(x, y):
                    play += 1
    total = SAMPLES * SAMPLES
    t = (px + py) / (2 * size)
    base = (int(124 + 40 * t), int(58 + 20 * t), int(237 - 30 * t))
    mix = play / square if square else 0
    colour = tuple(int(c + (255 - c) * mix) for c in base)
    return colour + (int(255 * square / total),)


def png(size):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y, size)) for x in range(size)) for y in range(size))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    out = Path(sys.argv[1])
    for size in SIZES:
        target = out / "hicolor" / f"{size}x{size}" / "apps" / "com.morvane.studio.png"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(png(size))


if __name__ == "__main__":
    main()
