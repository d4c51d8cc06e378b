import { describe, expect, it } from "vitest";
import { activeStep, lockedBy, neighbourStep, requestedStep, stepOfField, type DoneFlags, type StepId } from "./steps";

const flags = (...doneSteps: StepId[]): DoneFlags => ({
  title: doneSteps.includes("title"),
  script: doneSteps.includes("script"),
  audio: doneSteps.includes("audio"),
  generation: doneSteps.includes("generation"),
  images: doneSteps.includes("images"),
  scenes: doneSteps.includes("scenes"),
  editor: doneSteps.includes("editor"),
});

describe("the requested step", () => {
  it.each([
    [null, "title"],
    ["", "title"],
    ["bogus", "title"],
    ["Images", "title"],
    ["images", "images"],
    ["editor", "editor"],
  ])("tab %j asks for %s", (tab, step) => {
    expect(requestedStep(tab)).toBe(step);
  });
});

describe("locks and the active step", () => {
  it.each<[StepId, StepId[], StepId | null]>([
    ["title", [], null],
    ["script", [], "title"],
    ["images", ["title"], "script"],
    ["images", ["title", "script", "generation"], "audio"],
    ["images", ["title", "script", "audio", "generation"], null],
    ["generation", ["script", "audio"], "title"],
    // Always open, whatever is undone.
    ["scenes", [], null],
    ["editor", [], null],
  ])("%s with %j done is locked by %s", (step, doneSteps, blocker) => {
    expect(lockedBy(step, flags(...doneSteps))).toBe(blocker);
    expect(activeStep(step, flags(...doneSteps))).toBe(blocker ?? step);
  });
});

describe("arrow keys", () => {
  const all = flags("title", "script", "audio", "generation", "images");
  it.each<[StepId, 1 | -1, DoneFlags, StepId]>([
    ["images", 1, all, "scenes"],
    ["editor", 1, all, "title"],
    ["title", -1, all, "editor"],
    ["scenes", -1, all, "images"],
    // Locked steps are passed over.
    ["title", 1, flags(), "scenes"],
    ["scenes", -1, flags(), "title"],
    ["script", 1, flags("title", "script"), "audio"],
    ["audio", 1, flags("title", "script"), "scenes"],
  ])("from %s by %i goes to the next open step", (from, direction, done, to) => {
    expect(neighbourStep(from, direction, done)).toBe(to);
  });
});

it.each([
  ["title", "title"],
  ["thumbnail", "title"],
  ["script", "script"],
  ["transcript", "audio"],
  ["generationResult", "generation"],
  [undefined, null],
  ["scenes", null],
  ["toString", null],
])("a refusal of the field %j is shown on the step %s", (field, step) => {
  expect(stepOfField(field)).toBe(step);
});
