import { useLayoutEffect, useState } from "react";
import { drawnRange, sameRange, type DrawnRange } from "./scroll-window";

// Before the element is measured nothing is drawn: a long project's boxes are never all made,
// not even once.
const unmeasured: DrawnRange = Object.freeze({ from: 0, to: 0 });

// The drawn part of a scrolled element, along its width or its height; it follows scrolling and
// resizing, with a new range only when the drawn part moves. Measured before the first paint.
export function useDrawnRange(element: HTMLElement | null, axis: "x" | "y"): DrawnRange {
  const [range, setRange] = useState<DrawnRange>(unmeasured);
  useLayoutEffect(() => {
    if (!element) return;
    const update = () => {
      const size = axis === "x" ? element.clientWidth : element.clientHeight;
      const scrolled = axis === "x" ? element.scrollLeft : element.scrollTop;
      setRange((previous) => {
        // A view hidden with its tab keeps what it drew; one never laid out draws everything.
        if (!(size > 0) && previous !== unmeasured) return previous;
        const next = drawnRange(scrolled, size);
        return sameRange(previous, next) ? previous : next;
      });
    };
    update();
    element.addEventListener("scroll", update, { passive: true });
    const resized = new ResizeObserver(update);
    resized.observe(element);
    return () => {
      element.removeEventListener("scroll", update);
      resized.disconnect();
    };
  }, [element, axis]);
  return range;
}
