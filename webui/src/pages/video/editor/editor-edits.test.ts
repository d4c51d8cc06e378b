import { describe, expect, it } from "vitest";
import {
  defaultMotion,
  defaultSubtitleStyle,
  defaultTransitions,
  makeMediaClip,
  newProject,
  type EditorClip,
  type EditorProject,
} from "../../../scene/project";
import { editorEdits, initialEditorState, type EditorAction, type EditorState } from "./editor-edits";

const clip = (id: string, start: number, duration = 4): EditorClip => ({
  ...makeMediaClip({ key: "audio:1", kind: "audio", name: "a", url: "" }, start),
  id,
  duration,
});
const project = (clips: EditorClip[], fields: Partial<EditorProject> = {}): EditorProject => ({
  ...newProject(clips),
  ...fields,
});
const opened = (fields: Partial<EditorState> = {}): EditorState => ({
  ...initialEditorState,
  project: project([clip("a", 0), clip("b", 4)]),
  ...fields,
});
const run = (state: EditorState, ...actions: EditorAction[]) => actions.reduce(editorEdits, state);
const spans = (state: EditorState) => state.project?.clips.map((c) => [c.id, c.start, c.duration, c.track]);

describe("the editor's edits", () => {
  it.each<[string, EditorAction, (string | number)[][], string | null]>([
    ["a move changes the start", { type: "changeClip", id: "a", fields: { start: 2 } }, [["a", 2, 4, "audio"], ["b", 4, 4, "audio"]], null],
    ["a trim changes the length", { type: "changeClip", id: "b", fields: { duration: 1.5 } }, [["a", 0, 4, "audio"], ["b", 4, 1.5, "audio"]], null],
    ["a track change moves the clip's row", { type: "changeClip", id: "a", fields: { track: "main" } }, [["a", 0, 4, "main"], ["b", 4, 4, "audio"]], null],
    ["a delete takes the clip and the selection", { type: "removeClip", id: "a" }, [["b", 4, 4, "audio"]], null],
    ["an added clip is selected", { type: "addClip", clip: clip("c", 7, 2) }, [["a", 0, 4, "audio"], ["b", 4, 4, "audio"], ["c", 7, 2, "audio"]], "c"],
  ])("%s and marks the project unsaved", (_, action, expected, selected) => {
    const next = run(opened({ selectedId: "a", saveStatus: "saved" }), action);
    expect(spans(next)).toEqual(expected);
    expect(next.selectedId).toBe(selected ?? (action.type === "changeClip" ? "a" : null));
    expect([next.unsaved, next.saveStatus]).toEqual([true, "idle"]);
  });

  it.each<[string, EditorAction, keyof EditorProject, object]>([
    ["subtitles", { type: "changeSubtitles", fields: { enabled: true } }, "subtitles", { ...defaultSubtitleStyle, enabled: true }],
    ["transitions", { type: "changeTransitions", fields: { duration: 1 } }, "transitions", { ...defaultTransitions, duration: 1 }],
    ["motion", { type: "changeMotion", fields: { amount: 0.2 } }, "motion", { ...defaultMotion, amount: 0.2 }],
  ])("the %s change only the fields given", (_, action, field, expected) => {
    const next = run(opened(), action);
    expect(next.project?.[field]).toEqual(expected);
    expect(next.unsaved).toBe(true);
  });

  it("nothing changes or becomes unsaved before the project has loaded", () => {
    const edits: EditorAction[] = [
      { type: "changeClip", id: "a", fields: { start: 1 } },
      { type: "addClip", clip: clip("c", 0) },
      { type: "changeMotion", fields: { amount: 0.2 } },
    ];
    for (const action of edits) expect(run(initialEditorState, action)).toBe(initialEditorState);
  });

  it("a cut takes the marked range out of the clips, records it and leaves cut mode", () => {
    const next = run(opened({ selectedId: "a" }), { type: "toggleCutMode" }, { type: "setCutMarks", marks: { a: 5, b: 3 } }, { type: "cut" });
    expect(spans(next)).toEqual([["a", 0, 3, "audio"], ["b", 3, 3, "audio"]]);
    expect(next.project?.cuts).toEqual([{ start: 3, end: 5 }]);
    expect([next.cutMode, next.cutMarks, next.selectedId, next.unsaved]).toEqual([false, null, null, true]);
  });

  it.each([
    ["one mark", { a: 2, b: null }],
    ["a range shorter than the least cut", { a: 2, b: 2.1 }],
    ["no marks", null],
  ])("a cut with %s does nothing", (_, marks) => {
    const before = run(opened(), { type: "toggleCutMode" }, { type: "setCutMarks", marks });
    expect(run(before, { type: "cut" })).toBe(before);
  });

  it("cut mode starts and ends with no marks", () => {
    const on = run(opened(), { type: "toggleCutMode" }, { type: "setCutMarks", marks: { a: 1, b: null } });
    expect([on.cutMode, on.cutMarks]).toEqual([true, { a: 1, b: null }]);
    expect(run(on, { type: "toggleCutMode" })).toMatchObject({ cutMode: false, cutMarks: null });
    expect(run(on, { type: "leaveCutMode" })).toMatchObject({ cutMode: false, cutMarks: null });
  });

  it("the reset takes the new layout's clips and keeps the effects as set", () => {
    const styled = opened({ selectedId: "a", cutMode: true, cutMarks: { a: 1, b: null } });
    const changed = run(styled, { type: "changeMotion", fields: { amount: 0.25 } });
    const layout = project([clip("n", 0, 9)], { cuts: [] });
    const next = run({ ...changed, unsaved: false, saveStatus: "saved" }, { type: "reset", layout });
    expect(spans(next)).toEqual([["n", 0, 9, "audio"]]);
    expect(next.project?.motion.amount).toBe(0.25);
    expect(next).toMatchObject({ unsaved: true, saveStatus: "idle", selectedId: null, cutMode: false, cutMarks: null });
    expect(run(initialEditorState, { type: "reset", layout }).project).toBe(layout);
  });

  it("the opening's merge with a fresh layout clears the selection and keeps the unsaved mark", () => {
    const merged = project([clip("m", 0)]);
    for (const unsaved of [true, false]) {
      const next = run(opened({ unsaved, selectedId: "a" }), { type: "opened", project: merged });
      expect([next.project, next.selectedId, next.unsaved]).toEqual([merged, null, unsaved]);
    }
  });

  it("a save marks the project saved only when nothing changed while it ran", () => {
    const edited = run(opened(), { type: "changeClip", id: "a", fields: { start: 1 } });
    const sent = edited.project!;
    const saving = run(edited, { type: "saving" });
    expect(saving.saveStatus).toBe("saving");
    expect(run(saving, { type: "saved", sent })).toMatchObject({ unsaved: false, saveStatus: "saved" });
    const later = run(saving, { type: "changeClip", id: "a", fields: { start: 2 } }, { type: "saved", sent });
    expect(later).toMatchObject({ unsaved: true, saveStatus: "idle" });
    expect(run(saving, { type: "saveFailed" })).toMatchObject({ unsaved: true, saveStatus: "idle" });
  });
});
