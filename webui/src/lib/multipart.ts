// Multipart form bodies built as plain bytes: the host's web view crashes when a request body
// is a Blob, a File or a FormData holding one, so no such object ever reaches fetch or XHR.

const encoder = new TextEncoder();

export interface EncodedBody {
  body: Uint8Array<ArrayBuffer>;
  contentType: string;
}

// Line breaks become CRLF, as browsers send form texts.
function normalizeLineBreaks(text: string): string {
  return text.replace(/\r\n|\r|\n/g, "\r\n");
}

function escapeHeaderValue(text: string): string {
  return text.replace(/\r/g, "%0D").replace(/\n/g, "%0A").replace(/"/g, "%22");
}

function randomBoundary(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return "----MorvaneFormBoundary" + Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

export async function encodeMultipart(form: FormData, boundary = randomBoundary()): Promise<EncodedBody> {
  const parts: Uint8Array[] = [];
  for (const [name, value] of form.entries()) {
    let head = `--${boundary}\r\nContent-Disposition: form-data; name="${escapeHeaderValue(normalizeLineBreaks(name))}"`;
    let bytes: Uint8Array;
    if (typeof value === "string") {
      head += "\r\n\r\n";
      bytes = encoder.encode(normalizeLineBreaks(value));
    } else {
      head += `; filename="${escapeHeaderValue(value.name)}"\r\nContent-Type: ${value.type || "application/octet-stream"}\r\n\r\n`;
      bytes = new Uint8Array(await value.arrayBuffer());
    }
    parts.push(encoder.encode(head), bytes, encoder.encode("\r\n"));
  }
  parts.push(encoder.encode(`--${boundary}--\r\n`));
  const body = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let offset = 0;
  for (const part of parts) {
    body.set(part, offset);
    offset += part.length;
  }
  return { body, contentType: `multipart/form-data; boundary=${boundary}` };
}
