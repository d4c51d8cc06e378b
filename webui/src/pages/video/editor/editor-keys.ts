// The editor's keys on the window, and the targets that keep their own keys.
export type KeyAction = "togglePlay" | "removeClip" | "applyCut" | "leaveCutMode";

export interface KeyState {
  selected: boolean;
  cutMode: boolean;
  bothMarks: boolean;
}

export function isTypingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return (
    target instanceof HTMLInputElement ||
    target instanceof HTMLTextAreaElement ||
    target instanceof HTMLSelectElement ||
    target.isContentEditable
  );
}

export function keyAction(key: string, target: EventTarget | null, state: KeyState): KeyAction | null {
  if (isTypingTarget(target)) return null;
  switch (key) {
    case " ":
      return target instanceof HTMLButtonElement ? null : "togglePlay";
    case "Delete":
    case "Backspace":
      if (state.selected) return "removeClip";
      return state.bothMarks ? "applyCut" : null;
    case "Escape":
      return state.cutMode ? "leaveCutMode" : null;
    default:
      return null;
  }
}
