import { memo } from "react";
import type { Subtitle } from "../../../scene/subtitles";
import { rulerHeight, rulerTicks, subtitleBoxWidth, subtitleRowHeight } from "./timeline-geometry";
import { boxDrawn, type DrawnRange } from "./scroll-window";

export const Ruler = memo(function Ruler({ width, pxPerSec, range }: { width: number; pxPerSec: number; range: DrawnRange }) {
  return (
    <div
      data-row="ruler"
      className="absolute inset-x-0 top-0 border-b border-gray-200 bg-gray-50 dark:border-gray-800 dark:bg-gray-900"
      style={{ height: rulerHeight }}
    >
      {rulerTicks(width, pxPerSec, range).map((tick) => (
        <div key={tick.x} className="pointer-events-none absolute top-0 h-full" style={{ left: tick.x }}>
          <div className="h-full w-px bg-gray-300 dark:bg-gray-700" />
          <span className="absolute top-1 left-1 text-[10px] whitespace-nowrap text-gray-500 tabular-nums dark:text-gray-400">
            {tick.label}
          </span>
        </div>
      ))}
    </div>
  );
});

export const SubtitleRow = memo(function SubtitleRow({
  subtitles,
  pxPerSec,
  range,
}: {
  subtitles: readonly Subtitle[];
  pxPerSec: number;
  range: DrawnRange;
}) {
  return (
    <div
      data-row="subtitles"
      className="absolute inset-x-0 border-b border-gray-200 dark:border-gray-800"
      style={{ top: rulerHeight, height: subtitleRowHeight }}
    >
      {subtitles.map((subtitle, index) => {
        const left = subtitle.start * pxPerSec;
        const width = subtitleBoxWidth(subtitle, pxPerSec);
        if (!boxDrawn(left, width, range)) return null;
        return (
          <div
            key={`${index}-${subtitle.number}`}
            title={`${subtitle.number}. ${subtitle.text}`}
            className="absolute top-1 bottom-1 overflow-hidden rounded bg-gray-200 px-1 text-[11px] leading-6 whitespace-nowrap text-gray-700 dark:bg-gray-800 dark:text-gray-300"
            style={{ left, width }}
          >
            {subtitle.text}
          </div>
        );
      })}
    </div>
  );
});
