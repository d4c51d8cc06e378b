import { expect, it } from "vitest";
import { thumbnailBox, thumbnailSize } from "./thumbnail-size";

it.each([
  // A wide picture is as high as the box, a tall one as wide; the box is kept at the density given.
  [1920, 1080, 2, { width: 171, height: 96 }],
  [1080, 1920, 2, { width: 128, height: 228 }],
  [1920, 1080, 3, { width: 256, height: 144 }],
  // Never larger than the picture, and never empty.
  [100, 50, 2, { width: 100, height: 50 }],
  [1, 1, 2, { width: 1, height: 1 }],
  [8000, 8000, 2, { width: 128, height: 128 }],
  [20000, 10, 2, { width: 20000, height: 10 }],
])("a %i × %i picture at density %i is copied at %o", (width, height, density, size) => {
  expect(thumbnailSize(width, height, thumbnailBox, density)).toEqual(size);
});
