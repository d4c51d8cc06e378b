// The size a picture is kept at on the stage's side. Pure, and free of the editor's other modules,
// so that the picture worker carries nothing more.
import type { Fit } from "./project";

// How the stage draws a picture for one clip that shows it: its fit and scale, and the growth its
// motion adds at most.
export interface PictureUse {
  fit: Fit;
  scale: number;
  growth: number;
}

export interface PictureSize {
  width: number;
  height: number;
}

// The factor that fits a picture to the stage: filling it ("cover") or fitting inside it.
export function fitScale(fit: Fit, width: number, height: number, stage: PictureSize): number {
  const w = width || 1;
  const h = height || 1;
  const across = stage.width / w;
  const down = stage.height / h;
  return fit === "contain" ? Math.min(across, down) : Math.max(across, down);
}

// The size a bitmap is drawn from so that no side passes the texture limit; the drawn size on
// the stage does not change, since fitting works from the proportions.
export function sizeWithin(width: number, height: number, limit: number): PictureSize | null {
  const longest = Math.max(width, height);
  if (longest <= limit) return null;
  const ratio = limit / longest;
  return {
    width: Math.max(1, Math.min(limit, Math.round(width * ratio))),
    height: Math.max(1, Math.min(limit, Math.round(height * ratio))),
  };
}

// The size to keep a picture at: as large as the stage ever draws it for `uses`, never larger than
// it is, within the texture limit; null to keep it as it is. A picture drawn larger than it is
// keeps its own size, since a copy would only blur it.
export function drawnPictureSize(
  width: number,
  height: number,
  uses: readonly PictureUse[],
  stage: PictureSize,
  limit: number,
): PictureSize | null {
  const factor = uses.length
    ? Math.max(...uses.map((use) => fitScale(use.fit, width, height, stage) * Math.abs(use.scale) * use.growth))
    : Infinity;
  if (!(factor < 1)) return sizeWithin(width, height, limit);
  const shrunk = { width: Math.max(1, Math.ceil(width * factor)), height: Math.max(1, Math.ceil(height * factor)) };
  return sizeWithin(shrunk.width, shrunk.height, limit) ?? shrunk;
}
