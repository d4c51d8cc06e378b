// The renderer's pure rules: fitting, stacking, text boxes, texture limits and eviction.
import type { EditorClip, Fit } from "./project";
import { STAGE_HEIGHT, STAGE_WIDTH, type MainTrackIndex } from "./motion";

export const editorFontFamily = ["Onest Variable", "ui-sans-serif", "system-ui", "sans-serif"];
export const editorFontWeight = "600";
export const maxLoadedTextures = 40;
export const lookAheadSeconds = 5;
export const subtitleZIndex = 10000;
export const wrapWidth = STAGE_WIDTH * 0.85;

export function fitFactor(fit: Fit, width: number, height: number): number {
  const w = width || 1;
  const h = height || 1;
  return fit === "contain" ? Math.min(STAGE_WIDTH / w, STAGE_HEIGHT / h) : Math.max(STAGE_WIDTH / w, STAGE_HEIGHT / h);
}

export function clipZIndex(clip: EditorClip, position: number, index: MainTrackIndex): number {
  if (clip.track === "main") return index.order.get(clip.id) ?? 0;
  return (clip.track === "overlay" ? 1000 : 2000) + position;
}

// A stored size has no bounds: one that is not a positive number draws at 1 pixel.
export const drawnFontSize = (size: number) => (Number.isFinite(size) && size > 0 ? size : 1);

export const outlineWidth = (size: number) => Math.max(2, size / 10);

export const textSignature = (text: string, size: number, color: string, background: boolean) =>
  [text, size, color, background].join("|");

// The dark box behind a text: half the size to each side, a quarter above and below.
export function backgroundBox(width: number, height: number, size: number) {
  return {
    x: -width / 2 - size / 2,
    y: -height / 2 - size / 4,
    width: width + size,
    height: height + size / 2,
    radius: size / 4,
  };
}

// The size a bitmap is drawn from so that no side passes the texture limit; the drawn size on
// the stage does not change, since fitting works from the proportions.
export function sizeWithin(width: number, height: number, limit: number): { width: number; height: number } | null {
  const longest = Math.max(width, height);
  if (longest <= limit) return null;
  const ratio = limit / longest;
  return {
    width: Math.max(1, Math.min(limit, Math.round(width * ratio))),
    height: Math.max(1, Math.min(limit, Math.round(height * ratio))),
  };
}

// The resolution a text is drawn at: the wanted one, lowered until its texture fits the limit.
export function textResolution(width: number, height: number, limit: number, wanted = 1): number {
  const longest = Math.max(width, height) * wanted;
  // A few pixels of room for the texture's own padding and rounding.
  return longest + 8 <= limit ? wanted : (wanted * (limit - 8)) / Math.max(1, longest);
}

// Which loaded textures go: the ones asked for longest ago beyond the limit, never one that
// the current frame asked for.
export function texturesToEvict(
  loaded: readonly string[],
  lastUsed: ReadonlyMap<string, number>,
  frame: number,
  limit = maxLoadedTextures,
): string[] {
  if (loaded.length <= limit) return [];
  return [...loaded]
    .sort((a, b) => (lastUsed.get(a) ?? 0) - (lastUsed.get(b) ?? 0))
    .slice(0, loaded.length - limit)
    .filter((key) => lastUsed.get(key) !== frame);
}
