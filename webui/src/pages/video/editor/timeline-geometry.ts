// The timeline's measures: rows, clip boxes, the ruler's ticks and the times under the pointer.
import { formatTime } from "../../../scene/time-text";
import { tracks, type TrackId } from "../../../scene/project";

export const headerWidth = 112;
export const rulerHeight = 28;
export const subtitleRowHeight = 32;
export const trackHeights: Readonly<Record<TrackId, number>> = { text: 40, overlay: 48, main: 56, audio: 48 };
export const minZoom = 2;
export const maxZoom = 200;
export const defaultZoom = 20;

const rulerSteps = [0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300];
const minTickWidth = 80;

export function contentWidth(duration: number, pxPerSec: number): number {
  return Math.max(duration + 30, 60) * pxPerSec;
}

export function rulerStep(pxPerSec: number): number {
  return rulerSteps.find((step) => step * pxPerSec >= minTickWidth) ?? 600;
}

export interface Tick {
  x: number;
  label: string;
}

// The ticks from 0 up to `width`, those within `drawn` (content pixels) only.
export function rulerTicks(width: number, pxPerSec: number, drawn = { from: 0, to: Infinity }): Tick[] {
  const step = rulerStep(pxPerSec);
  const ticks: Tick[] = [];
  const end = Math.min(width, drawn.to);
  // Counted in whole steps, so half-second steps never drift.
  for (let i = Math.max(0, Math.floor(drawn.from / (step * pxPerSec))); i * step * pxPerSec < end; i += 1) {
    ticks.push({ x: i * step * pxPerSec, label: formatTime(i * step, step < 1) });
  }
  return ticks;
}

export interface TrackRow {
  track: TrackId;
  top: number;
  height: number;
}

// Rows from the top of the track area, in track order.
export function trackRows(): TrackRow[] {
  let top = 0;
  return tracks.map((track) => {
    const row = { track, top, height: trackHeights[track] };
    top += row.height;
    return row;
  });
}

export const trackAreaHeight = trackRows().reduce((sum, row) => sum + row.height, 0);

export function trackAt(y: number): TrackId | null {
  return trackRows().find((row) => row.top <= y && y < row.top + row.height)?.track ?? null;
}

export interface ClipBox {
  left: number;
  width: number;
  top: number;
  height: number;
}

export function clipBox(clip: { track: TrackId; start: number; duration: number }, pxPerSec: number): ClipBox {
  const row = trackRows().find((candidate) => candidate.track === clip.track)!;
  return {
    left: clip.start * pxPerSec,
    width: Math.max(4, clip.duration * pxPerSec),
    top: row.top + 4,
    height: row.height - 8,
  };
}

export const gripZone = (boxWidth: number) => Math.min(8, boxWidth / 4);

const followMargin = 40;

// While playing: once the playhead passes the view's right edge less the margin, or lies left of
// the view, the view moves so that it stands the margin from the left edge; null while it is in view.
export function followScrollLeft(x: number, scrollLeft: number, viewWidth: number): number | null {
  if (x >= scrollLeft && x <= scrollLeft + viewWidth - followMargin) return null;
  return x - followMargin;
}

export const pointerTime = (contentX: number, pxPerSec: number) => Math.max(0, contentX / pxPerSec);

export function subtitleBoxWidth(subtitle: { start: number; end: number }, pxPerSec: number): number {
  return Math.max(2, (subtitle.end - subtitle.start) * pxPerSec - 1);
}
