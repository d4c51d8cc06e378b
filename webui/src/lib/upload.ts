import { errorAnswer, readErrorAnswer } from "./error-answer";
import { t } from "./i18n";
import { encodeMultipart } from "./multipart";

export const CHUNK_SIZE = 16 * 1024 * 1024;

async function expectOk(response: Response, fallbackKey: string): Promise<Response> {
  if (!response.ok) throw new Error((await readErrorAnswer(response)).error ?? t(fallbackKey));
  return response;
}

export async function uploadInChunks<T = unknown>(
  url: string,
  blob: Blob,
  onProgress?: (fraction: number) => void,
  finishBody?: unknown,
): Promise<T> {
  const opened = await expectOk(await fetch(url, { method: "POST" }), "upload.startFailed");
  const { id } = (await opened.json()) as { id?: unknown };
  if (typeof id !== "string" || !id) throw new Error(t("upload.startFailed"));
  const address = `${url}/${id}`;
  try {
    for (let position = 0; position < blob.size; position += CHUNK_SIZE) {
      // Bytes, never the Blob itself: the host's web view cannot send a Blob body.
      const chunk = new Uint8Array(await blob.slice(position, position + CHUNK_SIZE).arrayBuffer());
      await expectOk(
        await fetch(`${address}?position=${position}`, { method: "PUT", body: chunk }),
        "upload.chunkFailed",
      );
      onProgress?.(Math.min(1, (position + CHUNK_SIZE) / blob.size));
    }
    const finish: RequestInit =
      finishBody === undefined
        ? { method: "POST" }
        : { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(finishBody) };
    const finished = await expectOk(await fetch(`${address}/finish`, finish), "upload.finishFailed");
    return (await finished.json()) as T;
  } catch (error) {
    fetch(address, { method: "DELETE" }).catch(() => {});
    throw error;
  }
}

export async function uploadWithProgress<T = unknown>(
  url: string,
  form: FormData,
  onProgress?: (fraction: number) => void,
): Promise<T> {
  const { body, contentType } = await encodeMultipart(form);
  return new Promise<T>((resolve, reject) => {
    const xhr = new XMLHttpRequest();
    xhr.open("POST", url);
    xhr.responseType = "json";
    xhr.setRequestHeader("Content-Type", contentType);
    xhr.upload.onprogress = (event) => {
      if (event.lengthComputable && event.total > 0) onProgress?.(event.loaded / event.total);
    };
    xhr.onload = () => {
      if (xhr.status === 201) resolve(xhr.response as T);
      else reject(new Error(errorAnswer(xhr.response).error ?? t("upload.failed")));
    };
    xhr.onerror = () => reject(new Error(t("upload.transferFailed")));
    xhr.onabort = xhr.onerror;
    xhr.send(body);
  });
}
