// Transitions between back-to-back pictures on the main track, and their slow zoom or pan.
import { clipEnd, type EditorClip, type Motion, type Transitions } from "./project";

export const STAGE_WIDTH = 1920;
export const STAGE_HEIGHT = 1080;

export interface MotionState {
  alpha: number;
  scale: number;
  dx: number;
  dy: number;
}

export const identityMotion: Readonly<MotionState> = Object.freeze({ alpha: 1, scale: 1, dx: 0, dy: 0 });

export interface MainTrackIndex {
  order: Map<string, number>;
  index: Map<string, number>;
  next: Map<string, EditorClip>;
  prev: Map<string, EditorClip>;
}

const adjacentWithin = 0.05;
const indexCache = new WeakMap<readonly EditorClip[], MainTrackIndex>();

const byStart = (clips: readonly EditorClip[]) => [...clips].sort((a, b) => a.start - b.start);
const isMainImage = (clip: EditorClip) => clip.kind === "image" && clip.track === "main";

// Every edit makes a new clip list, so a list's index never goes stale.
export function mainTrackIndex(clips: readonly EditorClip[]): MainTrackIndex {
  const cached = indexCache.get(clips);
  if (cached) return cached;
  const media = byStart(clips.filter((clip) => clip.track === "main" && (clip.kind === "image" || clip.kind === "video")));
  const order = new Map(media.map((clip, i) => [clip.id, (i + 1) / (media.length + 1)]));
  const images = media.filter(isMainImage);
  const index = new Map(images.map((clip, i) => [clip.id, i]));
  const next = new Map<string, EditorClip>();
  const prev = new Map<string, EditorClip>();
  for (let i = 1; i < images.length; i += 1) {
    const [earlier, later] = [images[i - 1], images[i]];
    if (Math.abs(later.start - clipEnd(earlier)) < adjacentWithin) {
      next.set(earlier.id, later);
      prev.set(later.id, earlier);
    }
  }
  const built = { order, index, next, prev };
  indexCache.set(clips, built);
  return built;
}

export const ease = (x: number) => 0.5 - Math.cos(Math.PI * x) / 2;
export const clamp01 = (x: number) => Math.min(1, Math.max(0, x));

// Between the picture `later` and the one before it.
export function transitionLength(later: EditorClip, earlier: EditorClip, transitions: Transitions): number {
  return Math.max(0, Math.min(transitions.duration, later.duration / 2, earlier.duration / 2));
}

export function visibleEnd(clip: EditorClip, index: MainTrackIndex, transitions: Transitions): number {
  const end = clipEnd(clip);
  const next = isMainImage(clip) ? index.next.get(clip.id) : undefined;
  if (!next || !transitions.enabled || transitions.type === "black") return end;
  return end + transitionLength(next, clip, transitions);
}

type Direction = "in" | "out" | "pan-right" | "pan-left";

function direction(mode: Motion["mode"], i: number): Direction {
  const even = i % 2 === 0;
  switch (mode) {
    case "zoom-in":
      return "in";
    case "zoom-out":
      return "out";
    case "alternate":
      return even ? "in" : "out";
    case "pan":
      return even ? "pan-right" : "pan-left";
    case "mixed":
      return (["in", "pan-right", "out", "pan-left"] as const)[((i % 4) + 4) % 4];
  }
}

export function clipMotion(
  clip: EditorClip,
  t: number,
  index: MainTrackIndex,
  transitions: Transitions,
  motion: Motion,
): MotionState {
  if (!isMainImage(clip) || (!transitions.enabled && !motion.enabled)) return { ...identityMotion };
  const state = { ...identityMotion };
  const start = clip.start;
  const end = clipEnd(clip);
  if (transitions.enabled) {
    const prev = index.prev.get(clip.id);
    const incoming = prev ? transitionLength(clip, prev, transitions) : 0;
    if (incoming > 0) {
      if (transitions.type === "crossfade") state.alpha = clamp01((t - start) / incoming);
      else if (transitions.type === "black") state.alpha = clamp01((t - start) / (incoming / 2));
      else if (t < start + incoming) state.dx = STAGE_WIDTH * (1 - ease(clamp01((t - start) / incoming)));
    }
    const next = index.next.get(clip.id);
    const outgoing = next ? transitionLength(next, clip, transitions) : 0;
    if (outgoing > 0) {
      if (transitions.type === "black") state.alpha = Math.min(state.alpha, clamp01((end - t) / (outgoing / 2)));
      else if (transitions.type === "slide" && t >= end) state.dx -= STAGE_WIDTH * ease(clamp01((t - end) / outgoing));
    }
  }
  if (motion.enabled) {
    const span = visibleEnd(clip, index, transitions) - start;
    const p = span > 0 ? clamp01((t - start) / span) : 0;
    const q = motion.smooth ? ease(p) : p;
    const a = motion.amount;
    const way = direction(motion.mode, index.index.get(clip.id) ?? 0);
    if (way === "in") state.scale = 1 + a * q;
    else if (way === "out") state.scale = 1 + a * (1 - q);
    else {
      state.scale = 1 + a;
      state.dx += ((STAGE_WIDTH * a * (way === "pan-right" ? 1 : -1)) / 2) * (1 - 2 * q);
    }
  }
  return state;
}
