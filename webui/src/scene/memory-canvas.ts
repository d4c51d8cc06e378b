// A 2D canvas kept in memory, on the page or in a worker, which has no document to make one.
export type MemoryCanvas = HTMLCanvasElement | OffscreenCanvas;

export function memoryCanvas(width: number, height: number): MemoryCanvas {
  if (typeof document === "undefined") return new OffscreenCanvas(width, height);
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

// The fonts a canvas of this scope draws with.
export function scopeFonts(): FontFaceSet {
  return typeof document === "undefined" ? (self as unknown as { fonts: FontFaceSet }).fonts : document.fonts;
}
