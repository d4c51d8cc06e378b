#!/usr/bin/env python3
"""Makes the interface's "Morvane Symbols" face: the few signs of its texts that Onest lacks.

    make_symbols_face.py <out dir> [DejaVuSans.ttf] [NotoColorEmoji.ttf]

Needs python3-fonttools, python3-brotli, fonts-dejavu-core and fonts-noto-color-emoji; its
output is kept in webui/src/fonts, so neither the build nor the tests need them. Two files of
one family, told apart by the style sheet's unicode-range:
  morvane-symbols.woff2  outlines from DejaVu Sans: U+2699 gear, U+2715 cross, and U+FF0B
                         fullwidth plus (DejaVu's plus centred in a full em, which DejaVu lacks);
  morvane-emoji.woff2    colour bitmaps from Noto Color Emoji: U+1F441 eye, U+1F648 monkey.
"""
import sys

from fontTools import subset
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

FAMILY = "Morvane Symbols"
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
NOTO_EMOJI = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"


def subset_font(path, codepoints):
    options = subset.Options()
    options.layout_features = []
    options.hinting = False
    options.name_IDs = [0, 13, 14]
    options.notdef_outline = True
    font = subset.load_font(path, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codepoints)
    subsetter.subset(font)
    return font


def rename(font, style="Regular"):
    names = font["name"]
    for name_id, text in ((1, FAMILY), (2, style), (3, f"{FAMILY} {style}"), (4, f"{FAMILY} {style}"),
                          (6, FAMILY.replace(" ", "") + "-" + style)):
        names.setName(text, name_id, 3, 1, 0x409)
        names.setName(text, name_id, 1, 0, 0)


def add_fullwidth_plus(font):
    """U+FF0B is the plus sign set in a cell one em wide."""
    glyph_set = font.getGlyphSet()
    plus = font.getBestCmap()[ord("+")]
    advance, _ = font["hmtx"][plus]
    em = font["head"].unitsPerEm
    shift = (em - advance) / 2
    recording = DecomposingRecordingPen(glyph_set)
    glyph_set[plus].draw(recording)
    pen = TTGlyphPen(None)
    recording.replay(TransformPen(pen, (1, 0, 0, 1, shift, 0)))
    name = "uniFF0B"
    font["glyf"][name] = pen.glyph()
    font["glyf"][name].recalcBounds(font["glyf"])
    font["hmtx"][name] = (em, font["glyf"][name].xMin)
    font.setGlyphOrder(font.getGlyphOrder() + [name])
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap.pop(ord("+"), None)
            table.cmap[0xFF0B] = name


def main():
    out = sys.argv[1]
    dejavu = sys.argv[2] if len(sys.argv) > 2 else DEJAVU
    noto = sys.argv[3] if len(sys.argv) > 3 else NOTO_EMOJI

    text = subset_font(dejavu, [ord("+"), 0x2699, 0x2715])
    add_fullwidth_plus(text)
    rename(text)
    text.flavor = "woff2"
    text.save(f"{out}/morvane-symbols.woff2")

    emoji = subset_font(noto, [0x1F441, 0x1F648])
    rename(emoji)
    emoji.flavor = "woff2"
    emoji.save(f"{out}/morvane-emoji.woff2")


if __name__ == "__main__":
    main()
