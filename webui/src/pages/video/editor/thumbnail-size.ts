// The size of a picture's small copy for the editor's boxes: large enough to cover the largest
// box that shows it at the screen's density, never larger than the picture.
export interface ThumbnailSize {
  width: number;
  height: number;
}

// The timeline's picture (48 pixels high, at most 64 wide) and the files panel's (56 × 36) both
// lie within this box, which is kept at twice its size for a sharp scaled picture.
export const thumbnailBox: ThumbnailSize = { width: 64, height: 48 };

export function thumbnailSize(width: number, height: number, box: ThumbnailSize, density: number): ThumbnailSize {
  const scale = Math.min(1, Math.max((box.width * density) / width, (box.height * density) / height));
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}
