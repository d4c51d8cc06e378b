import { memo, useEffect, useState } from "react";
import { loadPeaks } from "./load-peaks";
import { trackHeights } from "./timeline-geometry";
import { useTimelineDrawn, useTimelineView } from "./timeline-view";
import { boxDrawn } from "./scroll-window";
import { canvasSize, tileBars, tileReach, waveformTiles, type Tile } from "./waveform-tiles";

export interface WaveformProps {
  url: string;
  // The clip box's left edge in the timeline's content.
  left: number;
  offset: number;
  duration: number;
  pxPerSec: number;
  volume: number;
}

const height = trackHeights.audio - 8;

export const Waveform = memo(function Waveform({ url, left, offset, duration, pxPerSec, volume }: WaveformProps) {
  const drawn = useTimelineDrawn();
  const [loaded, setLoaded] = useState<{ url: string; peaks: Float32Array | null } | null>(null);
  useEffect(() => {
    let current = true;
    void loadPeaks(url).then((peaks) => {
      if (current) setLoaded({ url, peaks });
    });
    return () => {
      current = false;
    };
  }, [url]);
  const peaks = loaded?.url === url ? loaded.peaks : null;
  if (!peaks) return null;
  return (
    <>
      {waveformTiles(duration * pxPerSec)
        .filter((tile) => boxDrawn(left + tile.left, tile.width, drawn))
        .map((tile) => (
          <WaveformTile key={tile.left} tile={tile} peaks={peaks} offset={offset} pxPerSec={pxPerSec} volume={volume} />
        ))}
    </>
  );
});

interface TileProps {
  tile: Tile;
  peaks: Float32Array;
  offset: number;
  pxPerSec: number;
  volume: number;
}

function useNearView(element: HTMLElement | null): boolean {
  const view = useTimelineView();
  const [near, setNear] = useState(() => typeof IntersectionObserver === "undefined");
  useEffect(() => {
    if (!element || near) return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) setNear(true);
      },
      { root: view, rootMargin: `0px ${tileReach}px` },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [element, view, near]);
  return near;
}

function drawTile(canvas: HTMLCanvasElement, input: Parameters<typeof tileBars>[0]) {
  canvas.width = canvasSize(input.width, input.ratio);
  canvas.height = canvasSize(input.height, input.ratio);
  const context = canvas.getContext("2d");
  if (!context) return;
  const middle = canvas.height / 2;
  context.clearRect(0, 0, canvas.width, canvas.height);
  context.fillStyle = "rgba(255, 255, 255, 0.7)";
  tileBars(input).forEach((half, column) => context.fillRect(column, middle - half, 1, half * 2));
}

function WaveformTile({ tile, peaks, offset, pxPerSec, volume }: TileProps) {
  const [canvas, setCanvas] = useState<HTMLCanvasElement | null>(null);
  const near = useNearView(canvas);
  const [ratio] = useState(() => (typeof window === "undefined" ? 1 : window.devicePixelRatio || 1));

  useEffect(() => {
    if (canvas && near) drawTile(canvas, { peaks, left: tile.left, width: tile.width, height, ratio, offset, pxPerSec, volume });
  }, [canvas, near, peaks, tile.left, tile.width, ratio, offset, pxPerSec, volume]);

  return (
    <canvas
      ref={setCanvas}
      data-waveform-tile={tile.left}
      className="pointer-events-none absolute top-0"
      style={{ left: tile.left, width: tile.width, height }}
    />
  );
}
