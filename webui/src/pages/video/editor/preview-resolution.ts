// The preview draws its 1920 × 1080 stage at the pixel size it is shown at: no finer than the
// stage itself, and never so coarse that a resize to a tiny box loses it.
const coarsest = 0.1;

export function previewResolution(shownWidth: number, pixelRatio: number): number {
  const wanted = (shownWidth * pixelRatio) / 1920;
  if (!Number.isFinite(wanted) || wanted <= 0) return 1;
  return Math.min(1, Math.max(coarsest, Math.round(wanted * 1000) / 1000));
}
