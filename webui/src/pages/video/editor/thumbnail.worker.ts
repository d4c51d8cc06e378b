// Small copies of backend pictures, made away from the page's thread: fetched, decoded, scaled
// down and encoded as PNG (which keeps transparency).
import { thumbnailSize, type ThumbnailSize } from "./thumbnail-size";

export interface ThumbnailAsk {
  id: number;
  url: string;
  box: ThumbnailSize;
  density: number;
}

export type ThumbnailAnswer = { id: number; blob: Blob } | { id: number; error: string };

async function makeThumbnail({ url, box, density }: ThumbnailAsk): Promise<Blob> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`picture answered ${response.status}`);
  const bitmap = await createImageBitmap(await response.blob());
  try {
    const size = thumbnailSize(bitmap.width, bitmap.height, box, density);
    const canvas = new OffscreenCanvas(size.width, size.height);
    const context = canvas.getContext("2d");
    if (!context) throw new Error("no 2D context");
    context.imageSmoothingQuality = "high";
    context.drawImage(bitmap, 0, 0, size.width, size.height);
    return await canvas.convertToBlob({ type: "image/png" });
  } finally {
    bitmap.close();
  }
}

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ThumbnailAsk>) => void) | null;
  postMessage(answer: ThumbnailAnswer): void;
};

scope.onmessage = ({ data }) => {
  void makeThumbnail(data).then(
    (blob) => scope.postMessage({ id: data.id, blob }),
    (error: unknown) => scope.postMessage({ id: data.id, error: String(error) }),
  );
};
