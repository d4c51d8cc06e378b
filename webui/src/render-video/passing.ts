// What the export lets go of as its frames move on. A render only moves forward, so a clip that
// has ended by the time drawn is not seen or heard again, nor a file whose every clip has ended.
import { clipEnd, type EditorClip } from "../scene/project";

export const hasEnded = (clip: { start: number; duration: number }, time: number) => clipEnd(clip) <= time;

// For each file that sound or video clips read, when the last of them ends.
export function lastReads(clips: readonly EditorClip[]): Map<string, number> {
  const ends = new Map<string, number>();
  for (const clip of clips) {
    if (clip.kind !== "audio" && clip.kind !== "video") continue;
    ends.set(clip.file, Math.max(ends.get(clip.file) ?? -Infinity, clipEnd(clip)));
  }
  return ends;
}

// The files no clip reads after `time`.
export const filesDone = (reads: ReadonlyMap<string, number>, time: number) =>
  [...reads].filter(([, end]) => end <= time).map(([file]) => file);
