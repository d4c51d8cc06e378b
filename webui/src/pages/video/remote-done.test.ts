import { expect, it } from "vitest";
import { editorDone, scenesDone } from "./remote-done";

it.each([
  [{ scenes: [] }, false],
  [{}, false],
  [{ scenes: [{ images: ["00-01.png"] }, { images: [] }] }, false],
  [{ scenes: [{ images: ["00-01.png"] }, {}] }, false],
  [{ scenes: [{ images: ["00-01.png"] }, { images: ["2.png", "2b.png"] }] }, true],
])("scenes %j are done: %s", (answer, done) => {
  expect(scenesDone(answer)).toBe(done);
});

it.each([
  [[], false],
  [[{ id: "scene-abc" }], false],
  [[{ id: "scene-abc" }, { id: "render" }], true],
  [[{ id: "Video" }], true],
])("editor videos %j are done: %s", (answer, done) => {
  expect(editorDone(answer)).toBe(done);
});
