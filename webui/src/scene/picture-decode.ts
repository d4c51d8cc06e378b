// One picture fetched, decoded and, when the stage never draws it as large, scaled down to the
// size it is drawn at: by the page itself, or by the picture worker away from the page's thread.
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

async function fetchBitmap(url: string, signal: AbortSignal): Promise<ImageBitmap> {
  const response = await fetch(url, { signal });
  if (!response.ok) throw new Error(`picture answered ${response.status}`);
  return createImageBitmap(await response.blob());
}

// The size to keep the bitmap at, or null for its own.
function keptSize(bitmap: ImageBitmap, request: PictureRequest): PictureSize | null {
  return request.uses
    ? drawnPictureSize(bitmap.width, bitmap.height, request.uses, request.stage, request.limit)
    : sizeWithin(bitmap.width, bitmap.height, request.limit);
}

async function resized(bitmap: ImageBitmap, size: PictureSize): Promise<ImageBitmap> {
  try {
    return await createImageBitmap(bitmap, { resizeWidth: size.width, resizeHeight: size.height, resizeQuality: "high" });
  } finally {
    bitmap.close();
  }
}

export async function decodePicture(request: PictureRequest, signal: AbortSignal): Promise<ImageBitmap> {
  const bitmap = await fetchBitmap(request.url, signal);
  const size = keptSize(bitmap, request);
  return size ? resized(bitmap, size) : bitmap;
}

// This web view decodes a bitmap made from a file only when it is first drawn, on the thread that
// draws it: drawn here onto a canvas of its own, the bitmap handed over holds its pixels already.
export async function decodePictureHere(request: PictureRequest, signal: AbortSignal): Promise<ImageBitmap> {
  const bitmap = await fetchBitmap(request.url, signal);
  const size = keptSize(bitmap, request) ?? { width: bitmap.width, height: bitmap.height };
  const canvas = typeof OffscreenCanvas === "undefined" ? null : new OffscreenCanvas(size.width, size.height);
  const context = canvas?.getContext("2d");
  if (!canvas || !context) return resized(bitmap, size);
  context.imageSmoothingQuality = "high";
  context.drawImage(bitmap, 0, 0, size.width, size.height);
  bitmap.close();
  return canvas.transferToImageBitmap();
}
