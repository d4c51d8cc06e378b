// The editor's edits as the panels call them: each dispatches one edit; those that need the
// clock or the files read them here.
import { useCallback, useMemo, type ActionDispatch } from "react";
import type { PlaybackClock } from "../../../scene/clock";
import {
  makeMediaClip,
  makeTextClip,
  trackAccepts,
  type EditorClip,
  type EditorFile,
  type Motion,
  type SubtitleStyle,
  type TrackId,
  type Transitions,
} from "../../../scene/project";
import { canCut, cutRange, type CutMarks } from "./cut-marks";
import type { EditorAction } from "./editor-edits";

export function useEditCommands(
  dispatch: ActionDispatch<[EditorAction]>,
  clock: PlaybackClock,
  files: ReadonlyMap<string, EditorFile>,
  cutMarks: CutMarks | null,
) {
  const edits = useMemo(
    () => ({
      select: (id: string | null) => dispatch({ type: "select", id }),
      changeClip: (id: string, fields: Partial<EditorClip>) => dispatch({ type: "changeClip", id, fields }),
      moveInPreview: (id: string, x: number, y: number) => dispatch({ type: "changeClip", id, fields: { x, y } }),
      removeClip: (id: string) => dispatch({ type: "removeClip", id }),
      addText: () => dispatch({ type: "addClip", clip: makeTextClip(clock.time) }),
      addAtPlayhead: (file: EditorFile) => dispatch({ type: "addClip", clip: makeMediaClip(file, clock.time) }),
      changeSubtitles: (fields: Partial<SubtitleStyle>) => dispatch({ type: "changeSubtitles", fields }),
      changeTransitions: (fields: Partial<Transitions>) => dispatch({ type: "changeTransitions", fields }),
      changeMotion: (fields: Partial<Motion>) => dispatch({ type: "changeMotion", fields }),
      toggleCutMode: () => dispatch({ type: "toggleCutMode" }),
      leaveCutMode: () => dispatch({ type: "leaveCutMode" }),
      setCutMarks: (marks: CutMarks | null) => dispatch({ type: "setCutMarks", marks }),
    }),
    [dispatch, clock],
  );
  const dropFile = useCallback(
    (key: string, track: TrackId, time: number) => {
      const file = files.get(key);
      if (file && trackAccepts(track, file.kind)) dispatch({ type: "addClip", clip: makeMediaClip(file, time, track) });
    },
    [dispatch, files],
  );
  // The playhead goes to where the cut was.
  const applyCut = useCallback(() => {
    const range = cutRange(cutMarks);
    if (!range || !canCut(cutMarks)) return;
    dispatch({ type: "cut" });
    clock.seek(range.from);
  }, [dispatch, clock, cutMarks]);
  return { ...edits, dropFile, applyCut };
}
