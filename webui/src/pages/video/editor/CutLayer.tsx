import { useRef, type PointerEvent } from "react";
import { useT } from "../../../lib/i18n";
import { formatTime } from "../../../scene/time-text";
import { clickMark, type CutMarks } from "./cut-marks";
import { snapped } from "./snapping";
import { pointerTime } from "./timeline-geometry";

export interface CutLayerProps {
  marks: CutMarks | null;
  pxPerSec: number;
  duration: number;
  // The snap points of this moment: taken at each click and at the start of each drag.
  snapPoints: () => number[];
  onChange: (marks: CutMarks) => void;
}

const handleWidth = 12;

// Covers the whole timeline in cut mode: clips cannot be pressed and the ruler does not scrub.
export function CutLayer({ marks, pxPerSec, duration, snapPoints, onChange }: CutLayerProps) {
  const t = useT();
  const layer = useRef<HTMLDivElement>(null);
  const drag = useRef<{ which: "a" | "b"; points: number[] } | null>(null);

  const timeAt = (event: PointerEvent, points: number[]) => {
    const left = layer.current?.getBoundingClientRect().left ?? 0;
    return snapped(pointerTime(event.clientX - left, pxPerSec), points, pxPerSec);
  };

  const onLayerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    onChange(clickMark(marks, timeAt(event, snapPoints())));
  };

  const onMarkDown = (which: "a" | "b", event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { which, points: snapPoints() };
  };
  const onMarkMove = (event: PointerEvent<HTMLDivElement>) => {
    const current = drag.current;
    if (!current || !marks) return;
    const next = timeAt(event, current.points);
    onChange(current.which === "a" ? { ...marks, a: next } : { ...marks, b: next });
  };
  const endMarkDrag = () => {
    drag.current = null;
  };
  const handle = (which: "a" | "b", time: number) => (
    <MarkHandle
      key={which}
      which={which}
      time={time}
      left={time * pxPerSec - handleWidth / 2}
      label={t("editor.cutMark")}
      duration={duration}
      onDown={onMarkDown}
      onMove={onMarkMove}
      onEnd={endMarkDrag}
    />
  );

  const range = marks && marks.b !== null ? [Math.min(marks.a, marks.b), Math.max(marks.a, marks.b)] : null;
  return (
    <div
      ref={layer}
      data-cut-layer=""
      onPointerDown={onLayerDown}
      className="absolute inset-0 z-40 cursor-crosshair touch-none"
    >
      {range && (
        <div
          className="pointer-events-none absolute inset-y-0 bg-error-500/25"
          style={{ left: range[0] * pxPerSec, width: (range[1] - range[0]) * pxPerSec }}
        />
      )}
      {marks && handle("a", marks.a)}
      {marks && marks.b !== null && handle("b", marks.b)}
    </div>
  );
}

interface MarkHandleProps {
  which: "a" | "b";
  time: number;
  left: number;
  label: string;
  duration: number;
  onDown: (which: "a" | "b", event: PointerEvent<HTMLDivElement>) => void;
  onMove: (event: PointerEvent<HTMLDivElement>) => void;
  onEnd: () => void;
}

function MarkHandle({ which, time, left, label, duration, onDown, onMove, onEnd }: MarkHandleProps) {
  return (
    <div
      role="slider"
      tabIndex={-1}
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={duration}
      aria-valuenow={time}
      aria-valuetext={formatTime(time)}
      title={formatTime(time)}
      data-mark={which}
      onPointerDown={(event) => onDown(which, event)}
      onPointerMove={onMove}
      onPointerUp={onEnd}
      onLostPointerCapture={onEnd}
      className="absolute inset-y-0 z-10 flex cursor-ew-resize touch-none justify-center"
      style={{ left, width: handleWidth }}
    >
      <div className="h-full w-0.5 bg-error-500" />
      <div className="absolute top-0 h-3 w-3 rounded-b-sm bg-error-500" />
    </div>
  );
}
