import { expect, it } from "vitest";
import { PromptEdits } from "./prompt-edits";

const sorted = (keys: Iterable<string>) => [...keys].sort();

it("a load keeps the shown prompts of unsaved edits, running saves and saves that ended after it was asked for", () => {
  const edits = new PromptEdits();
  const before = edits.loadStarted();
  edits.edit("a");
  edits.edit("b");
  const first = edits.takeUnsaved();
  expect(sorted(first)).toEqual(["a", "b"]);
  edits.edit("c");
  expect(sorted(edits.keptOver(before))).toEqual(["a", "b", "c"]);

  const during = edits.loadStarted();
  edits.saveEnded(first, true);
  const second = edits.takeUnsaved();
  edits.saveEnded(second, true);
  const after = edits.loadStarted();
  // The load asked for while the save ran may have been read before it landed; a later one holds it.
  expect([sorted(edits.keptOver(during)), sorted(edits.keptOver(after))]).toEqual([["a", "b", "c"], []]);
});

it("a failed save's keys stay unsaved and go with the next save; a key in two saves runs until both end", () => {
  const edits = new PromptEdits();
  edits.edit("a");
  const failed = edits.takeUnsaved();
  edits.edit("a");
  edits.edit("b");
  const next = edits.takeUnsaved();
  edits.saveEnded(failed, false);
  expect(sorted(edits.takeUnsaved())).toEqual(["a"]);
  edits.saveEnded(next, true);
  expect(sorted(edits.keptOver(edits.loadStarted()))).toEqual(["a"]);
});
