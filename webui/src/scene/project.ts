// The editor document of a video: its shape and defaults, the normalisation that every stored
// document goes through, the clip helpers and the file keys that tie clips to the video's files.
import { t } from "../lib/i18n";

export const tracks = ["text", "overlay", "main", "audio"] as const;
export type TrackId = (typeof tracks)[number];
export type MediaKind = "image" | "video" | "audio";
export type ClipKind = MediaKind | "text";
export type Fit = "cover" | "contain";

export const transitionTypes = ["crossfade", "black", "slide"] as const;
export type TransitionType = (typeof transitionTypes)[number];
export const motionModes = ["zoom-in", "zoom-out", "alternate", "pan", "mixed"] as const;
export type MotionMode = (typeof motionModes)[number];

interface ClipBase {
  id: string;
  track: TrackId;
  start: number;
  duration: number;
}

export interface MediaClip extends ClipBase {
  kind: MediaKind;
  file: string;
  offset: number;
  fit: Fit;
  scale: number;
  x: number;
  y: number;
  volume: number;
}

export interface TextClip extends ClipBase {
  kind: "text";
  text: string;
  fontSize: number;
  color: string;
  x: number;
  y: number;
  background: boolean;
}

export type EditorClip = MediaClip | TextClip;

export interface SubtitleStyle {
  enabled: boolean;
  fontSize: number;
  bottom: number;
}

export interface Transitions {
  enabled: boolean;
  type: TransitionType;
  duration: number;
}

export interface Motion {
  enabled: boolean;
  mode: MotionMode;
  amount: number;
  smooth: boolean;
}

export interface CutRange {
  start: number;
  end: number;
}

export interface EditorProject {
  version: 1;
  clips: EditorClip[];
  subtitles: SubtitleStyle;
  transitions: Transitions;
  motion: Motion;
  cuts: CutRange[];
}

export interface EditorFile {
  key: string;
  kind: MediaKind;
  name: string;
  url: string;
  duration?: number;
  source?: "merged" | "original";
}

export const minClipDuration = 0.2;
export const transitionDurationRange = { min: 0.2, max: 2 } as const;
export const motionAmountRange = { min: 0.03, max: 0.3 } as const;

export const defaultSubtitleStyle: Readonly<SubtitleStyle> = Object.freeze({ enabled: false, fontSize: 48, bottom: 0.08 });
export const defaultTransitions: Readonly<Transitions> = Object.freeze({
  enabled: true,
  type: "crossfade",
  duration: 0.5,
});
export const defaultMotion: Readonly<Motion> = Object.freeze({
  enabled: true,
  mode: "zoom-in",
  amount: 0.03,
  smooth: true,
});

// A project of these clips with every effect as it starts.
export function newProject(clips: EditorClip[]): EditorProject {
  return {
    version: 1,
    clips,
    subtitles: { ...defaultSubtitleStyle },
    transitions: { ...defaultTransitions },
    motion: { ...defaultMotion },
    cuts: [],
  };
}

export const audioFileKey = (id: string) => `audio:${id}`;
export const imageFileKey = (id: string) => `image:${id}`;
export const videoFileKey = (id: string) => `video:${id}`;

export function trackAccepts(track: TrackId, kind: ClipKind): boolean {
  if (kind === "audio") return track === "audio";
  if (kind === "text") return track === "text";
  return track === "main" || track === "overlay";
}

export const clipEnd = (clip: { start: number; duration: number }) => clip.start + clip.duration;

export function projectDuration(
  clips: readonly EditorClip[],
  subtitles?: readonly { end: number }[] | null,
): number {
  let end = 0;
  for (const clip of clips) end = Math.max(end, clipEnd(clip));
  for (const subtitle of subtitles ?? []) end = Math.max(end, subtitle.end);
  return end;
}

export function mergeCuts(ranges: readonly CutRange[]): CutRange[] {
  const sorted = [...ranges].sort((a, b) => a.start - b.start);
  const merged: CutRange[] = [];
  for (const range of sorted) {
    const last = merged.at(-1);
    if (last && range.start <= last.end) last.end = Math.max(last.end, range.end);
    else merged.push({ start: range.start, end: range.end });
  }
  return merged;
}

let idCounter = 0;

export function newClipId(): string {
  return `c${Date.now().toString(36)}${(idCounter++).toString(36)}`;
}

export function makeMediaClip(file: EditorFile, start: number, track?: TrackId): MediaClip {
  return {
    id: newClipId(),
    kind: file.kind,
    track: track ?? (file.kind === "audio" ? "audio" : "main"),
    start,
    duration: file.kind === "image" ? 5 : (file.duration ?? 5),
    file: file.key,
    offset: 0,
    fit: "cover",
    scale: 1,
    x: 0.5,
    y: 0.5,
    volume: 1,
  };
}

export function makeTextClip(start: number): TextClip {
  return {
    id: newClipId(),
    kind: "text",
    track: "text",
    start,
    duration: 3,
    text: t("editor.defaultText"),
    fontSize: 72,
    color: "#ffffff",
    x: 0.5,
    y: 0.2,
    background: false,
  };
}

type Stored = Record<string, unknown>;

const isObject = (value: unknown): value is Stored =>
  value !== null && typeof value === "object" && !Array.isArray(value);
const num = (value: unknown, fallback: number) =>
  typeof value === "number" && Number.isFinite(value) ? value : fallback;
const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));
const oneOf = <T extends string>(value: unknown, allowed: readonly T[], fallback: T): T =>
  allowed.includes(value as T) ? (value as T) : fallback;
const bool = (value: unknown, fallback: boolean) => (typeof value === "boolean" ? value : fallback);

function parseClip(value: unknown): EditorClip | null {
  if (!isObject(value) || typeof value.id !== "string" || !tracks.includes(value.track as TrackId)) return null;
  const { kind } = value;
  const id = value.id;
  const head = {
    track: value.track as TrackId,
    start: Math.max(0, num(value.start, 0)),
    duration: Math.max(minClipDuration, num(value.duration, 5)),
  };
  if (kind === "text") {
    return {
      id,
      kind,
      ...head,
      text: typeof value.text === "string" ? value.text : "",
      fontSize: num(value.fontSize, 72),
      color: typeof value.color === "string" && /^#[0-9a-fA-F]{6}$/.test(value.color) ? value.color : "#ffffff",
      x: num(value.x, 0.5),
      y: num(value.y, 0.2),
      background: value.background === true,
    };
  }
  if ((kind === "image" || kind === "video" || kind === "audio") && typeof value.file === "string") {
    return {
      id,
      kind,
      ...head,
      file: value.file,
      offset: Math.max(0, num(value.offset, 0)),
      fit: value.fit === "contain" ? "contain" : "cover",
      scale: num(value.scale, 1),
      x: num(value.x, 0.5),
      y: num(value.y, 0.5),
      volume: clamp(num(value.volume, 1), 0, 1),
    };
  }
  return null;
}

function parseClips(values: unknown[]): EditorClip[] {
  const clips: EditorClip[] = [];
  const ids = new Set<string>();
  for (const value of values) {
    const clip = parseClip(value);
    if (!clip || !trackAccepts(clip.track, clip.kind)) continue;
    // Views and edits find a clip by its id: a repeated id would tie two clips together.
    if (ids.has(clip.id)) clip.id = newClipId();
    ids.add(clip.id);
    clips.push(clip);
  }
  return clips;
}

// A stored document of any shape gives a sound project, or null when it is no editor document.
export function parseProject(value: unknown): EditorProject | null {
  if (!isObject(value) || value.version !== 1 || !Array.isArray(value.clips)) return null;
  const subtitles = isObject(value.subtitles) ? value.subtitles : {};
  const transitions = isObject(value.transitions) ? value.transitions : {};
  const motion = isObject(value.motion) ? value.motion : {};
  const cuts = Array.isArray(value.cuts)
    ? value.cuts
        .filter(isObject)
        .map((cut) => ({ start: num(cut.start, -1), end: num(cut.end, -1) }))
        .filter((cut) => cut.start >= 0 && cut.end > cut.start)
    : [];
  return {
    version: 1,
    clips: parseClips(value.clips),
    subtitles: {
      enabled: bool(subtitles.enabled, false),
      fontSize: num(subtitles.fontSize, 48),
      bottom: num(subtitles.bottom, 0.08),
    },
    transitions: {
      enabled: bool(transitions.enabled, true),
      type: oneOf(transitions.type, transitionTypes, "crossfade"),
      duration: clamp(num(transitions.duration, 0.5), transitionDurationRange.min, transitionDurationRange.max),
    },
    motion: {
      enabled: bool(motion.enabled, true),
      mode: oneOf(motion.mode, motionModes, "zoom-in"),
      amount: clamp(num(motion.amount, 0.03), motionAmountRange.min, motionAmountRange.max),
      smooth: motion.smooth !== false,
    },
    cuts: mergeCuts(cuts),
  };
}
