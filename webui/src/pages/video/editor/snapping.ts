// Snapping to the points a press or a mark drag began with: the nearest point closer than
// 8 pixels, the first one listed among equally near points.
import { clipEnd, type EditorClip } from "../../../scene/project";

export const snapPixels = 8;

export function snapTo(time: number, points: readonly number[], pxPerSec: number): number | null {
  const reach = snapPixels / pxPerSec;
  let best: number | null = null;
  let bestDistance = Infinity;
  for (const point of points) {
    const distance = Math.abs(point - time);
    // A later point must be nearer by more than rounding to beat an earlier one.
    if (distance < reach && distance < bestDistance - 1e-9) {
      best = point;
      bestDistance = distance;
    }
  }
  return best;
}

export const snapped = (time: number, points: readonly number[], pxPerSec: number) =>
  snapTo(time, points, pxPerSec) ?? time;

// A clip's press: 0, the playhead, and both ends of every other clip.
export function clipSnapPoints(clips: readonly EditorClip[], clipId: string, playhead: number): number[] {
  const points = [0, playhead];
  for (const clip of clips) if (clip.id !== clipId) points.push(clip.start, clipEnd(clip));
  return points;
}

// A cut mark: 0, the playhead, both ends of every clip and of every shown subtitle.
export function cutSnapPoints(
  clips: readonly EditorClip[],
  subtitles: readonly { start: number; end: number }[],
  playhead: number,
): number[] {
  const points = [0, playhead];
  for (const clip of clips) points.push(clip.start, clipEnd(clip));
  for (const subtitle of subtitles) points.push(subtitle.start, subtitle.end);
  return points;
}
