import { useEffect, useState } from "react";
import { drawnRange, everything, sameRange, type DrawnRange } from "./scroll-window";

// The drawn part of a scrolled element, along its width or its height; it follows scrolling and
// resizing, with a new range only when the drawn part moves.
export function useDrawnRange(element: HTMLElement | null, axis: "x" | "y"): DrawnRange {
  const [range, setRange] = useState<DrawnRange>(everything);
  useEffect(() => {
    if (!element) return;
    const update = () => {
      const next =
        axis === "x" ? drawnRange(element.scrollLeft, element.clientWidth) : drawnRange(element.scrollTop, element.clientHeight);
      setRange((previous) => (sameRange(previous, next) ? previous : next));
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
