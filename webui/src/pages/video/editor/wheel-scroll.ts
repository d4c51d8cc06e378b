// A vertical wheel turn over the timeline scrolls it sideways, until it reaches that end.
export interface WheelTurn {
  deltaX: number;
  deltaY: number;
  deltaMode: number;
  shiftKey: boolean;
  ctrlKey: boolean;
}

export interface ScrollView {
  scrollLeft: number;
  scrollWidth: number;
  clientWidth: number;
}

const LINE = 1;
const PAGE = 2;
const linePixels = 40;

// The new scroll position, or null when the turn is the page's.
export function wheelScrollLeft(turn: WheelTurn, view: ScrollView): number | null {
  if (turn.shiftKey || turn.ctrlKey || Math.abs(turn.deltaY) <= Math.abs(turn.deltaX)) return null;
  const unit = turn.deltaMode === LINE ? linePixels : turn.deltaMode === PAGE ? view.clientWidth : 1;
  const delta = turn.deltaY * unit;
  const end = Math.max(0, view.scrollWidth - view.clientWidth);
  if ((delta < 0 && view.scrollLeft <= 0) || (delta > 0 && view.scrollLeft >= end)) return null;
  return Math.min(end, Math.max(0, view.scrollLeft + delta));
}
