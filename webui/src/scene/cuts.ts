// Ripple cuts: a range taken out of the timeline moves everything after it left. Stored cuts are
// ranges of source time (the timeline before any cut), so a rebuilt layout can be cut the same way.
import { clipEnd, mergeCuts, newClipId, type CutRange, type EditorClip } from "./project";

export const minPieceDuration = 0.05;

function cutClip(clip: EditorClip, from: number, to: number, out: EditorClip[]): void {
  const removed = to - from;
  const start = clip.start;
  const end = clipEnd(clip);
  if (end <= from) {
    out.push(clip);
  } else if (start >= to) {
    out.push({ ...clip, start: start - removed });
  } else if (from <= start && end <= to) {
    // Wholly inside the range: gone.
  } else if (start < from && end > to && (clip.kind === "video" || clip.kind === "audio")) {
    // Sound and moving pictures must skip the cut part of their source, so they split in two.
    out.push({ ...clip, duration: from - start });
    if (end - to >= minPieceDuration) {
      out.push({ ...clip, id: newClipId(), start: from, duration: end - to, offset: clip.offset + (to - start) });
    }
  } else {
    const duration = Math.max(0, from - start) + Math.max(0, end - to);
    if (duration < minPieceDuration) return;
    const shortened = { ...clip, start: Math.min(start, from), duration };
    if (start >= from && shortened.kind !== "text") shortened.offset += to - start;
    out.push(shortened);
  }
}

export function cutClips(clips: EditorClip[], from: number, to: number): EditorClip[] {
  if (!Number.isFinite(from) || !Number.isFinite(to) || to - from <= 0) return clips;
  const out: EditorClip[] = [];
  for (const clip of clips) cutClip(clip, from, to, out);
  return out;
}

// From the last cut to the first, so the earlier cuts' positions stay valid.
export function applyCuts(clips: EditorClip[], cuts: readonly CutRange[]): EditorClip[] {
  let result = clips;
  for (let i = cuts.length - 1; i >= 0; i -= 1) result = cutClips(result, cuts[i].start, cuts[i].end);
  return result;
}

export function sourceToOutput(time: number, cuts: readonly CutRange[]): number {
  let removed = 0;
  for (const cut of cuts) removed += Math.min(Math.max(0, time - cut.start), cut.end - cut.start);
  return time - removed;
}

// A cut lying exactly at the time counts as before an end but after a start, so a new range
// that touches an old one merges with it.
export function outputToSource(time: number, cuts: readonly CutRange[], isEnd: boolean): number {
  let removed = 0;
  for (const cut of cuts) {
    const position = cut.start - removed;
    if (isEnd ? position > time : position >= time) break;
    removed += cut.end - cut.start;
  }
  return time + removed;
}

export function addCut(cuts: readonly CutRange[], from: number, to: number): CutRange[] {
  if (!Number.isFinite(from) || !Number.isFinite(to) || to <= from) return [...cuts];
  return mergeCuts([...cuts, { start: outputToSource(from, cuts, false), end: outputToSource(to, cuts, true) }]);
}
