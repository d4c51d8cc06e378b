// The checks a picture passes before it is sent, in the order the user learns of them; the
// backend checks the same by content.
import { t } from "../../../lib/i18n";
import {
  formatSize,
  imageExtensions,
  imageFileLimit,
  imageFormatsText,
  imageMimeTypes,
  sniffImageType,
} from "../../../lib/transcript";

export interface PixelSize {
  width: number;
  height: number;
}

export type ImageCheck = ({ ok: true } & PixelSize) | { ok: false; message: string };

export type DecodeSize = (file: Blob) => Promise<PixelSize>;

// The extension from the last ".", lower-cased; none gives "".
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot).toLowerCase();
}

// The platform's decoder reads the size; the decoded picture is let go at once.
export async function decodeImageSize(file: Blob): Promise<PixelSize> {
  const bitmap = await createImageBitmap(file);
  const size = { width: bitmap.width, height: bitmap.height };
  bitmap.close();
  return size;
}

const isOneOf = (list: readonly string[], value: string) => list.includes(value);

export async function checkImageFile(file: File, decode: DecodeSize = decodeImageSize): Promise<ImageCheck> {
  const { name } = file;
  const fail = (key: string, args?: Record<string, unknown>): ImageCheck => ({ ok: false, message: t(key, { name, ...args }) });
  if (!isOneOf(imageExtensions, extensionOf(name))) return fail("images.badExtension", { formats: imageFormatsText() });
  if (file.type && !isOneOf(imageMimeTypes, file.type)) return fail("images.notImage", { type: file.type });
  if (file.size === 0) return fail("common.fileEmpty");
  if (file.size > imageFileLimit) {
    return fail("common.fileTooBig", { size: formatSize(file.size), max: formatSize(imageFileLimit) });
  }
  try {
    // Only the head is read for the type; the whole file goes to the decoder after that.
    const head = new Uint8Array(await file.slice(0, 16).arrayBuffer());
    if (sniffImageType(head) === null) return fail("images.badContent");
    return { ok: true, ...(await decode(file)) };
  } catch {
    return fail("images.unreadable");
  }
}
