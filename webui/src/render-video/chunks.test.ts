import { expect, it } from "vitest";
import { withinOneChunk } from "./chunks";

const MiB = 1 << 20;

it.each([
  [0, 16 * MiB, true],
  [0, 16 * MiB + 1, false],
  [16 * MiB, 16 * MiB, true],
  [16 * MiB - 1, 2, false],
  [16 * MiB - 1, 1, true],
  [5 * MiB, 11 * MiB, true],
  [5 * MiB, 11 * MiB + 1, false],
  [40, 0, true],
  [-1, 4, false],
  [0.5, 4, false],
])("a write of %s bytes at %s inside one chunk: %s", (position, length, inside) => {
  expect(withinOneChunk(position, length)).toBe(inside);
});
