import { useEffect, useRef } from "react";
import type { PlaybackClock } from "../../../scene/clock";
import { followScrollLeft } from "./timeline-geometry";

// Follows the clock on its own, so playing redraws nothing else of the timeline.
export function Playhead({
  clock,
  pxPerSec,
  scroller,
}: {
  clock: PlaybackClock;
  pxPerSec: number;
  scroller: HTMLElement | null;
}) {
  const line = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const update = () => {
      const x = clock.time * pxPerSec;
      if (line.current) line.current.style.transform = `translateX(${x}px)`;
      if (!clock.playing || !scroller) return;
      const left = followScrollLeft(x, scroller.scrollLeft, scroller.clientWidth);
      if (left !== null) scroller.scrollTo({ left });
    };
    update();
    return clock.subscribe(update);
  }, [clock, pxPerSec, scroller]);
  return (
    <div ref={line} data-playhead="" className="pointer-events-none absolute inset-y-0 left-0 z-30 w-px bg-error-500">
      <div className="absolute -top-0.5 -left-[5px] size-[11px] rotate-45 bg-error-500" />
    </div>
  );
}
