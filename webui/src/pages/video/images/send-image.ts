import { uploadWithProgress } from "../../../lib/upload";
import type { ImageRecord } from "../records";
import { checkImageFile } from "./image-check";

// Checks a picture and sends it with its pixel size; a refusal, ours or the backend's, is
// thrown with its message. `storedName` renames the file on the way.
export async function sendImage(
  apiUrl: string,
  file: File,
  onProgress: (fraction: number) => void,
  storedName?: string,
): Promise<ImageRecord> {
  const checked = await checkImageFile(file);
  if (!checked.ok) throw new Error(checked.message);
  const form = new FormData();
  const sent = storedName === undefined ? file : new File([file], storedName, { type: file.type, lastModified: file.lastModified });
  form.append("file", sent);
  form.append("width", String(checked.width));
  form.append("height", String(checked.height));
  return uploadWithProgress<ImageRecord>(apiUrl, form, onProgress);
}
