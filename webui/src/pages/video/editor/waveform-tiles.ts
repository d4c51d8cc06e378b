// How a clip's waveform is cut into canvas tiles and what each device column of a tile shows.
import { peaksPerSecond } from "./peaks";

export const tileWidth = 1024;
// A tile is drawn once it comes this near the visible part of the timeline.
export const tileReach = 512;

export interface Tile {
  left: number;
  width: number;
}

export function waveformTiles(width: number): Tile[] {
  const tiles: Tile[] = [];
  for (let left = 0; left < width; left += tileWidth) tiles.push({ left, width: Math.min(tileWidth, width - left) });
  return tiles;
}

export interface TileInput {
  peaks: Float32Array;
  // The tile's left edge within the clip, in CSS pixels.
  left: number;
  width: number;
  height: number;
  ratio: number;
  offset: number;
  pxPerSec: number;
  volume: number;
}

export const canvasSize = (cssPixels: number, ratio: number) => Math.max(1, Math.round(cssPixels * ratio));

// The half-height of each device column's bar, in device pixels.
export function tileBars({ peaks, left, width, height, ratio, offset, pxPerSec, volume }: TileInput): Float32Array {
  const columns = canvasSize(width, ratio);
  const half = canvasSize(height, ratio) / 2;
  const gain = Math.min(1, volume);
  const bars = new Float32Array(columns);
  for (let c = 0; c < columns; c += 1) {
    const from = offset + (left + c / ratio) / pxPerSec;
    const to = offset + (left + (c + 1) / ratio) / pxPerSec;
    const first = Math.floor(from * peaksPerSecond);
    const last = Math.max(first + 1, Math.ceil(to * peaksPerSecond));
    let peak = 0;
    for (let i = Math.max(0, first); i < Math.min(last, peaks.length); i += 1) if (peaks[i] > peak) peak = peaks[i];
    bars[c] = Math.max(0.5, Math.min(1, peak * gain) * (half - 1));
  }
  return bars;
}
