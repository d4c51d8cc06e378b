import { describe, expect, it } from "vitest";
import { drawnPictureSize, type PictureUse } from "./picture-size";

const stage = { width: 1920, height: 1080 };
const cover = (scale = 1, growth = 1.03): PictureUse => ({ fit: "cover", scale, growth });
const contain = (scale = 1, growth = 1): PictureUse => ({ fit: "contain", scale, growth });

describe("the size a picture is kept at", () => {
  it.each([
    // A picture the stage's size or smaller keeps its own size.
    ["a 1080p picture under the zoom", 1920, 1080, [cover()], 8192, null],
    ["a small picture drawn larger", 640, 360, [cover()], 8192, null],
    ["a 1-pixel picture", 1, 1, [cover()], 8192, null],
    // A large one is kept as large as the zoom draws it at its end, rounded up.
    ["8000 × 8000 filling the frame", 8000, 8000, [cover()], 8192, { width: 1978, height: 1978 }],
    ["8000 × 8000 fitted inside", 8000, 8000, [contain()], 8192, { width: 1080, height: 1080 }],
    ["a 4K picture", 3840, 2160, [cover()], 8192, { width: 1978, height: 1113 }],
    // The largest of its uses counts, and a mirrored one by its size.
    ["two uses", 3840, 2160, [cover(1, 1), contain(1.5)], 8192, { width: 2880, height: 1620 }],
    ["a mirrored use", 3840, 2160, [cover(-1, 1)], 8192, { width: 1920, height: 1080 }],
    ["a use drawn larger than the picture", 3840, 2160, [cover(3, 1)], 8192, null],
    // Within the texture limit whatever the uses.
    ["a long strip drawn large", 20_000, 100, [cover(1, 1)], 8192, { width: 8192, height: 41 }],
    ["no use known", 9000, 100, [], 8192, { width: 8192, height: 91 }],
  ] as const)("%s", (_, width, height, uses, limit, expected) => {
    expect(drawnPictureSize(width, height, uses, stage, limit)).toEqual(expected);
  });
});
