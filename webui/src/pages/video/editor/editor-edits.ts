// The editor's edits: each takes the editor's state and its arguments to the next state, so the
// component only dispatches them and draws.
import { addCut, cutClips } from "../../../scene/cuts";
import type { EditorClip, EditorProject, Motion, SubtitleStyle, Transitions } from "../../../scene/project";
import { canCut, cutRange, type CutMarks } from "./cut-marks";

export type SaveStatus = "idle" | "saving" | "saved";

export interface EditorState {
  // Null until the opening has loaded it.
  project: EditorProject | null;
  unsaved: boolean;
  saveStatus: SaveStatus;
  selectedId: string | null;
  cutMode: boolean;
  cutMarks: CutMarks | null;
}

export const initialEditorState: EditorState = {
  project: null,
  unsaved: false,
  saveStatus: "idle",
  selectedId: null,
  cutMode: false,
  cutMarks: null,
};

export type EditorAction =
  // The stored project with a fresh layout merged in: no edit of the user's.
  | { type: "opened"; project: EditorProject }
  | { type: "changeClip"; id: string; fields: Partial<EditorClip> }
  | { type: "removeClip"; id: string }
  | { type: "addClip"; clip: EditorClip }
  | { type: "changeSubtitles"; fields: Partial<SubtitleStyle> }
  | { type: "changeTransitions"; fields: Partial<Transitions> }
  | { type: "changeMotion"; fields: Partial<Motion> }
  | { type: "select"; id: string | null }
  | { type: "toggleCutMode" }
  | { type: "leaveCutMode" }
  | { type: "setCutMarks"; marks: CutMarks | null }
  | { type: "cut" }
  // A new layout of the clips; the effects stay as the user set them.
  | { type: "reset"; layout: EditorProject }
  | { type: "saving" }
  | { type: "saved"; sent: EditorProject }
  | { type: "saveFailed" };

// Before the project has loaded there is nothing to change, so nothing becomes unsaved.
function edited(state: EditorState, change: (project: EditorProject) => EditorProject): EditorState {
  if (!state.project) return state;
  return { ...state, project: change(state.project), unsaved: true, saveStatus: "idle" };
}

const withClips = (state: EditorState, change: (clips: EditorClip[]) => EditorClip[]) =>
  edited(state, (project) => ({ ...project, clips: change(project.clips) }));

const outOfCutMode = { cutMode: false, cutMarks: null } as const;

export function editorEdits(state: EditorState, action: EditorAction): EditorState {
  switch (action.type) {
    case "opened":
      return { ...state, project: action.project, selectedId: null };
    case "changeClip":
      return withClips(state, (clips) =>
        clips.map((clip) => (clip.id === action.id ? ({ ...clip, ...action.fields } as EditorClip) : clip)),
      );
    case "removeClip": {
      const next = withClips(state, (clips) => clips.filter((clip) => clip.id !== action.id));
      return { ...next, selectedId: null };
    }
    case "addClip": {
      const next = withClips(state, (clips) => [...clips, action.clip]);
      return next === state ? state : { ...next, selectedId: action.clip.id };
    }
    case "changeSubtitles":
      return edited(state, (project) => ({ ...project, subtitles: { ...project.subtitles, ...action.fields } }));
    case "changeTransitions":
      return edited(state, (project) => ({ ...project, transitions: { ...project.transitions, ...action.fields } }));
    case "changeMotion":
      return edited(state, (project) => ({ ...project, motion: { ...project.motion, ...action.fields } }));
    case "select":
      return { ...state, selectedId: action.id };
    case "toggleCutMode":
      return { ...state, cutMode: !state.cutMode, cutMarks: null };
    case "leaveCutMode":
      return { ...state, ...outOfCutMode };
    case "setCutMarks":
      return { ...state, cutMarks: action.marks };
    case "cut": {
      const range = cutRange(state.cutMarks);
      if (!range || !canCut(state.cutMarks)) return state;
      const next = edited(state, (project) => ({
        ...project,
        clips: cutClips(project.clips, range.from, range.to),
        cuts: addCut(project.cuts, range.from, range.to),
      }));
      return { ...next, ...outOfCutMode, selectedId: null };
    }
    case "reset": {
      const previous = state.project;
      const project = previous
        ? { ...action.layout, subtitles: previous.subtitles, transitions: previous.transitions, motion: previous.motion }
        : action.layout;
      return { ...state, ...outOfCutMode, project, selectedId: null, unsaved: true, saveStatus: "idle" };
    }
    case "saving":
      return { ...state, saveStatus: "saving" };
    case "saved": {
      // An edit made while the save ran is not in what was stored.
      const saved = state.project === action.sent;
      return { ...state, unsaved: !saved, saveStatus: saved ? "saved" : "idle" };
    }
    case "saveFailed":
      return { ...state, saveStatus: "idle" };
  }
}
