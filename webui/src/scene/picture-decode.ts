// One picture fetched, decoded and, when the stage never draws it as large, scaled down to the
// size it is drawn at: for the picture worker, and for the page where no worker runs.
import { drawnPictureSize, sizeWithin, type PictureSize, type PictureUse } from "./picture-size";

export interface PictureRequest {
  // An absolute address: a worker has no page to resolve a relative one against.
  url: string;
  // The renderer's largest texture side.
  limit: number;
  // How the stage draws it, to keep it at that size; without them it keeps its own size.
  uses?: readonly PictureUse[];
  stage: PictureSize;
}

// This web view decodes a bitmap made from a file only when it is first drawn, on the thread that
// draws it: drawn here onto a canvas of its own, the bitmap handed over holds its pixels already.
function drawnBitmap(source: ImageBitmap, size: PictureSize): ImageBitmap | null {
  if (typeof OffscreenCanvas === "undefined") return null;
  const canvas = new OffscreenCanvas(size.width, size.height);
  const context = canvas.getContext("2d");
  if (!context) return null;
  context.imageSmoothingQuality = "high";
  context.drawImage(source, 0, 0, size.width, size.height);
  return canvas.transferToImageBitmap();
}

export async function decodePicture(request: PictureRequest, signal: AbortSignal): Promise<ImageBitmap> {
  const response = await fetch(request.url, { signal });
  if (!response.ok) throw new Error(`picture answered ${response.status}`);
  const bitmap = await createImageBitmap(await response.blob());
  const size =
    (request.uses
      ? drawnPictureSize(bitmap.width, bitmap.height, request.uses, request.stage, request.limit)
      : sizeWithin(bitmap.width, bitmap.height, request.limit)) ?? { width: bitmap.width, height: bitmap.height };
  try {
    const drawn = drawnBitmap(bitmap, size);
    if (drawn) return drawn;
    if (size.width === bitmap.width && size.height === bitmap.height) return await createImageBitmap(bitmap);
    return await createImageBitmap(bitmap, { resizeWidth: size.width, resizeHeight: size.height, resizeQuality: "high" });
  } finally {
    bitmap.close();
  }
}
