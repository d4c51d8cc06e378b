// Small media files made on the spot for the editor flows: PNG pictures, PCM WAV tracks and the
// multipart bodies that upload them.
import { crc32, deflateSync } from "node:zlib";

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])) >>> 0, 0);
  return Buffer.concat([head, data, tail]);
}

// `colorAt(x, y)` gives [r, g, b] for a pixel.
export function png(width, height, colorAt) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const stride = 1 + width * 3;
  const raw = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) raw.set(colorAt(x, y), y * stride + 1 + x * 3);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

export const solidPng = (width, height, color) => png(width, height, () => color);

// 16-bit mono PCM of the given length; `sample(t)` gives the level (-1..1) at t seconds, silence by default.
export function wav(seconds, rate = 8000, sample = () => 0) {
  const samples = Math.round(seconds * rate);
  const file = Buffer.alloc(44 + samples * 2);
  file.write("RIFF", 0, "latin1");
  file.writeUInt32LE(36 + samples * 2, 4);
  file.write("WAVEfmt ", 8, "latin1");
  file.writeUInt32LE(16, 16);
  file.writeUInt16LE(1, 20);
  file.writeUInt16LE(1, 22);
  file.writeUInt32LE(rate, 24);
  file.writeUInt32LE(rate * 2, 28);
  file.writeUInt16LE(2, 32);
  file.writeUInt16LE(16, 34);
  file.write("data", 36, "latin1");
  file.writeUInt32LE(samples * 2, 40);
  for (let i = 0; i < samples; i += 1) file.writeInt16LE(Math.round(32767 * sample(i / rate)), 44 + i * 2);
  return file;
}

const BOUNDARY = "----morvane-e2e-boundary";

// fields: [[name, text]] or [[name, bytes, fileName]]
export function multipart(fields) {
  const parts = [];
  for (const [name, value, fileName] of fields) {
    const disposition = fileName
      ? `form-data; name="${name}"; filename="${fileName}"`
      : `form-data; name="${name}"`;
    const type = fileName ? "Content-Type: application/octet-stream\r\n" : "";
    parts.push(Buffer.from(`--${BOUNDARY}\r\nContent-Disposition: ${disposition}\r\n${type}\r\n`));
    parts.push(Buffer.from(value));
    parts.push(Buffer.from("\r\n"));
  }
  parts.push(Buffer.from(`--${BOUNDARY}--\r\n`));
  return { body: Buffer.concat(parts), headers: [["Content-Type", `multipart/form-data; boundary=${BOUNDARY}`]] };
}
