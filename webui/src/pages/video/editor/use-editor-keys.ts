// The editor's keys on the window while its step is shown; each press reads the newest state.
import { useEffect, useEffectEvent } from "react";
import type { PlaybackClock } from "../../../scene/clock";
import type { EditorState } from "./editor-edits";
import { keyAction } from "./editor-keys";

export interface KeyCommands {
  removeClip: (id: string) => void;
  applyCut: () => void;
  leaveCutMode: () => void;
}

export function useEditorKeys(active: boolean, clock: PlaybackClock, state: EditorState, commands: KeyCommands) {
  const onKeyDown = useEffectEvent((event: KeyboardEvent) => {
    const { selectedId, cutMode, cutMarks } = state;
    const action = keyAction(event.key, event.target, {
      selected: selectedId !== null,
      cutMode,
      bothMarks: cutMarks !== null && cutMarks.b !== null,
    });
    if (!action) return;
    event.preventDefault();
    if (action === "togglePlay") {
      if (clock.playing) clock.pause();
      else clock.play();
    } else if (action === "removeClip" && selectedId) commands.removeClip(selectedId);
    else if (action === "applyCut") commands.applyCut();
    else if (action === "leaveCutMode") commands.leaveCutMode();
  });

  useEffect(() => {
    if (!active) return;
    const listener = (event: KeyboardEvent) => onKeyDown(event);
    window.addEventListener("keydown", listener);
    return () => window.removeEventListener("keydown", listener);
  }, [active]);
}
