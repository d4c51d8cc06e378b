// The drawn clips near a moment: an index of every clip's drawn span, so that a frame touches the
// clips around the playhead and not the whole project.
import { mainTrackIndex, visibleEnd } from "./motion";
import type { EditorClip, Transitions } from "./project";

export interface DrawnSpan {
  clip: EditorClip;
  // The clip's place in the list, which stacks overlays and texts.
  position: number;
  start: number;
  end: number;
}

interface SpanIndex {
  transitions: Transitions;
  // Spans no longer than `reach`, by start.
  short: DrawnSpan[];
  long: DrawnSpan[];
}

// Pictures last seconds, so almost every span is short: a query then steps back at most this far.
const reach = 60;
const cache = new WeakMap<readonly EditorClip[], SpanIndex>();

function build(clips: readonly EditorClip[], transitions: Transitions): SpanIndex {
  const index = mainTrackIndex(clips);
  const short: DrawnSpan[] = [];
  const long: DrawnSpan[] = [];
  clips.forEach((clip, position) => {
    if (clip.kind === "audio") return;
    const span = { clip, position, start: clip.start, end: visibleEnd(clip, index, transitions) };
    (span.end - span.start <= reach ? short : long).push(span);
  });
  short.sort((a, b) => a.start - b.start);
  return { transitions, short, long };
}

// Every edit makes a new clip list and a new settings object, so a cached index never goes stale.
function spanIndex(clips: readonly EditorClip[], transitions: Transitions): SpanIndex {
  const cached = cache.get(clips);
  if (cached && cached.transitions === transitions) return cached;
  const built = build(clips, transitions);
  cache.set(clips, built);
  return built;
}

// The first span whose start is at least `time`.
function firstFrom(spans: readonly DrawnSpan[], time: number): number {
  let low = 0;
  let high = spans.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (spans[middle].start < time) low = middle + 1;
    else high = middle;
  }
  return low;
}

// The drawn (not audio) clips whose span [start, visible end) meets [from, to), in list order.
export function clipsBetween(clips: readonly EditorClip[], transitions: Transitions, from: number, to: number): DrawnSpan[] {
  const { short, long } = spanIndex(clips, transitions);
  const found: DrawnSpan[] = [];
  for (let i = firstFrom(short, from - reach); i < short.length && short[i].start < to; i += 1) {
    if (short[i].end > from) found.push(short[i]);
  }
  for (const span of long) if (span.start < to && span.end > from) found.push(span);
  return found.sort((a, b) => a.position - b.position);
}
