// What a press on a timeline clip does while the pointer moves: a move (with a change of track
// onto a row that takes the clip) or a trim of either end, always from the clip as pressed.
import { clipEnd, minClipDuration, trackAccepts, type EditorClip, type TrackId } from "../../../scene/project";
import { gripZone } from "./timeline-geometry";
import { snapTo, snapped } from "./snapping";

export type PressMode = "move" | "trim-start" | "trim-end";

export function pressMode(offsetX: number, boxWidth: number): PressMode {
  const grip = gripZone(boxWidth);
  if (offsetX < grip) return "trim-start";
  if (offsetX > boxWidth - grip) return "trim-end";
  return "move";
}

export interface Press {
  clip: EditorClip;
  mode: PressMode;
  points: readonly number[];
  // The length of the clip's file, when it is a measured video or audio file.
  fileDuration?: number;
}

const isTimed = (clip: EditorClip) => clip.kind === "video" || clip.kind === "audio";

export function movedClip(press: Press, delta: number, pxPerSec: number, track: TrackId | null): Partial<EditorClip> {
  const { clip, points } = press;
  let start = Math.max(0, clip.start + delta);
  const startSnap = snapTo(start, points, pxPerSec);
  if (startSnap !== null) {
    start = startSnap;
  } else {
    const endSnap = snapTo(start + clip.duration, points, pxPerSec);
    if (endSnap !== null) start = Math.max(0, endSnap - clip.duration);
  }
  const changes: Partial<EditorClip> = { start };
  if (track && track !== clip.track && trackAccepts(track, clip.kind)) changes.track = track;
  return changes;
}

export function trimmedEnd(press: Press, delta: number, pxPerSec: number): Partial<EditorClip> {
  const { clip, points, fileDuration } = press;
  const end = snapped(clipEnd(clip) + delta, points, pxPerSec);
  let duration = Math.max(minClipDuration, end - clip.start);
  if (clip.kind !== "text" && isTimed(clip) && fileDuration !== undefined) {
    duration = Math.min(duration, Math.max(minClipDuration, fileDuration - clip.offset));
  }
  return { duration };
}

export function trimmedStart(press: Press, delta: number, pxPerSec: number): Partial<EditorClip> {
  const { clip, points } = press;
  let start = Math.max(0, snapped(clip.start + delta, points, pxPerSec));
  // Not before the beginning of the file.
  if (clip.kind !== "text" && isTimed(clip)) start = Math.max(start, clip.start - clip.offset);
  start = Math.min(start, clipEnd(clip) - minClipDuration);
  const changes: Partial<EditorClip> = { start, duration: clip.duration - (start - clip.start) };
  if (clip.kind !== "text") (changes as Partial<typeof clip>).offset = Math.max(0, clip.offset + (start - clip.start));
  return changes;
}

export function pressChanges(press: Press, delta: number, pxPerSec: number, track: TrackId | null): Partial<EditorClip> {
  if (press.mode === "move") return movedClip(press, delta, pxPerSec, track);
  return press.mode === "trim-end" ? trimmedEnd(press, delta, pxPerSec) : trimmedStart(press, delta, pxPerSec);
}
