// The part of a long scrolled view that is drawn (the timeline's boxes, the rows of a list): the
// view and at least a view's size on each side of it, moved in steps of half a view, so that a
// long project draws a few dozen boxes and scrolling redraws only once the view has moved that far.
export interface DrawnRange {
  // Pixels of the scrolled content.
  from: number;
  to: number;
}

export const everything: DrawnRange = Object.freeze({ from: 0, to: Infinity });

export function drawnRange(scrolled: number, viewSize: number): DrawnRange {
  // Not laid out yet: everything.
  if (!(viewSize > 0)) return everything;
  const step = viewSize / 2;
  const stepped = Math.floor(Math.max(0, scrolled) / step) * step;
  return { from: Math.max(0, stepped - viewSize), to: stepped + step + 2 * viewSize };
}

export const sameRange = (a: DrawnRange, b: DrawnRange) => a.from === b.from && a.to === b.to;

// Whether a box from `left`, `width` pixels wide, lies in the range.
export const boxDrawn = (left: number, width: number, range: DrawnRange) => left < range.to && left + width > range.from;

// The rows, `pitch` pixels apart, that the range draws: [first, end).
export function rowsDrawn(range: DrawnRange, pitch: number, count: number): { first: number; end: number } {
  if (range === everything) return { first: 0, end: count };
  return { first: Math.min(count, Math.floor(range.from / pitch)), end: Math.min(count, Math.ceil(range.to / pitch)) };
}
