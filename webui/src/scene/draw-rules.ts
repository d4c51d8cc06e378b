// The renderer's pure rules: fitting, stacking, text boxes, texture limits and eviction.
import type { EditorClip, Fit, Motion } from "./project";
import { STAGE_HEIGHT, STAGE_WIDTH, type MainTrackIndex } from "./motion";
import { fitScale, type PictureUse } from "./picture-size";

export { sizeWithin } from "./picture-size";

export const editorFontFamily = ["Onest Variable", "ui-sans-serif", "system-ui", "sans-serif"];
export const editorFontWeight = "600";
export const maxLoadedTextures = 40;
export const lookAheadSeconds = 5;
export const subtitleZIndex = 10000;
export const wrapWidth = STAGE_WIDTH * 0.85;

export const stageSize = { width: STAGE_WIDTH, height: STAGE_HEIGHT };

export const fitFactor = (fit: Fit, width: number, height: number) => fitScale(fit, width, height, stageSize);

// Every way the stage draws a file's picture; motion grows a picture on the main track by at most
// its amount.
export function pictureUses(clips: readonly EditorClip[], fileKey: string, motion: Motion): PictureUse[] {
  const uses: PictureUse[] = [];
  for (const clip of clips) {
    if (clip.kind !== "image" || clip.file !== fileKey) continue;
    const growth = clip.track === "main" && motion.enabled ? 1 + motion.amount : 1;
    uses.push({ fit: clip.fit, scale: clip.scale, growth });
  }
  return uses;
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
