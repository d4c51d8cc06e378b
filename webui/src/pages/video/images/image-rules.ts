// What the picture lists and cards show and ask the host for, apart from drawing them.
import { formatDateTime } from "../../../lib/channels";
import { nameCollator } from "../../../lib/transcript";
import type { ImageRecord } from "../records";

// The pictures whose name holds the search text, in name order with numbers by value.
export function shownImages(images: readonly ImageRecord[], search: string): ImageRecord[] {
  const wanted = search.trim().toLowerCase();
  const kept = wanted ? images.filter((image) => image.name.toLowerCase().includes(wanted)) : [...images];
  return kept.sort((a, b) => nameCollator.compare(a.name, b.name));
}

const downloadExtensions: Record<string, string> = {
  "image/png": ".png",
  "image/jpeg": ".jpg",
  "image/webp": ".webp",
  "image/gif": ".gif",
};

export interface SaveDialogRequest {
  defaultPath: string;
  filters?: { name: string; extensions: string[] }[];
}

// The save dialog offers the picture's name with the extension of its type, and that one type.
export function saveDialogRequest(image: Pick<ImageRecord, "name" | "type">): SaveDialogRequest {
  const extension = downloadExtensions[image.type];
  if (!extension) return { defaultPath: image.name };
  return { defaultPath: image.name + extension, filters: [{ name: image.type, extensions: [extension.slice(1)] }] };
}

// The file route ".../images/{id}/file?v=..." has the copy route ".../images/{id}/save" beside it.
export const saveRouteOf = (fileUrl: string): string => fileUrl.replace(/\/file(?:\?.*)?$/, "/save");

// The date part of the card's time: the date-and-time text up to its first comma.
export function createdDate(createdAt: string): string {
  const text = formatDateTime(createdAt);
  const comma = text.indexOf(",");
  return comma < 0 ? text : text.slice(0, comma);
}

// "image/png" in the image cards and "video/mp4" in the clip cards read as PNG and MP4.
export function shortTypeName(type: string, family: "image" | "video"): string {
  const prefix = family + "/";
  return (type.startsWith(prefix) ? type.slice(prefix.length) : type).toUpperCase();
}

// The pixel size when both sides are known, else the type's short name.
export function pictureSizeText(image: Pick<ImageRecord, "width" | "height" | "type">): string {
  const { width, height } = image;
  if (typeof width === "number" && typeof height === "number") return `${width}×${height}`;
  return shortTypeName(image.type, "image");
}
