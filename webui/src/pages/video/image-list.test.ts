import { expect, it } from "vitest";
import { sameImageList } from "./image-list";

const a = { id: "a", url: "/a?v=1" };
const b = { id: "b", url: "/b?v=1" };

it.each([
  [[], [], true],
  [[a, b], [{ ...a }, { ...b }], true],
  [[a, b], [b, a], false],
  [[a], [a, b], false],
  [[a], [{ ...a, url: "/a?v=2" }], false],
  [[a], [{ ...a, id: "c" }], false],
])("%j and %j are the same list: %s", (left, right, same) => {
  expect(sameImageList(left, right)).toBe(same);
});
