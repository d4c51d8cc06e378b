// Files and folders the page flows set up: pictures made here, and a channels folder with
// channels in it through the backend's API.
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { deflateSync } from "node:zlib";
import { acceptAgreement } from "./helpers.mjs";

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// A PNG of one colour; `size` pads it with bytes after its end to exactly that many.
export function png({ width = 64, height = 36, rgb = [70, 95, 255], size } = {}) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array.from({ length: width }, () => rgb).flat())]);
  const image = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(Buffer.concat(Array.from({ length: height }, () => row)))),
    chunk("IEND", Buffer.alloc(0)),
  ]);
  return size === undefined ? image : Buffer.concat([image, Buffer.alloc(size - image.length)]);
}

// 0.1 s of 16-bit mono silence at 16 kHz.
export function silentWav(samples = 1600) {
  const wav = Buffer.alloc(44 + samples * 2);
  wav.write("RIFF", 0);
  wav.writeUInt32LE(36 + samples * 2, 4);
  wav.write("WAVEfmt ", 8);
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(16000, 24);
  wav.writeUInt32LE(32000, 28);
  wav.writeUInt16LE(2, 32);
  wav.writeUInt16LE(16, 34);
  wav.write("data", 36);
  wav.writeUInt32LE(samples * 2, 40);
  return wav;
}

export const pngFile = (name, options) => ({ name, mimeType: "image/png", buffer: png(options) });

// A fresh channels folder for the flow, the agreement out of the way.
export async function freshChannelsFolder(backend, name) {
  await acceptAgreement(backend);
  const folder = path.join(backend.home, name);
  await mkdir(folder, { recursive: true });
  const saved = await backend.json("PUT", "/settings", { baseFolder: folder });
  if (saved.status !== 200) throw new Error(`setting the channels folder answered ${saved.status}`);
  return folder;
}

export async function createChannel(backend, name, { visible = true } = {}) {
  const created = await backend.form("POST", "/channels", { name });
  if (created.status !== 201) throw new Error(`creating ${name} answered ${created.status}`);
  if (!visible) await backend.form("PATCH", `/channels/${created.value.id}`, { visible: "0" });
  return created.value;
}

export async function channelOrder(backend) {
  const { value } = await backend.json("GET", "/channels");
  return value.map((channel) => channel.name);
}

// A file for a file input, written to the backend's scratch folder.
export async function onDisk(backend, name, bytes) {
  const file = path.join(backend.home, "picked", name);
  await mkdir(path.dirname(file), { recursive: true });
  await writeFile(file, bytes);
  return file;
}

// Stores a PNG as a channel's picture or a video's thumbnail through the update form, which
// also takes the record's text fields.
export async function setPicture(backend, uri, field, bytes, fields = {}) {
  const boundary = "----MorvaneE2ePicture";
  const texts = Object.entries(fields).map(
    ([name, value]) => `--${boundary}\r\nContent-Disposition: form-data; name="${name}"\r\n\r\n${value}\r\n`,
  );
  const body = Buffer.concat([
    Buffer.from(texts.join("")),
    Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="${field}"; filename="p.png"\r\n`),
    Buffer.from("Content-Type: image/png\r\n\r\n"),
    bytes,
    Buffer.from(`\r\n--${boundary}--\r\n`),
  ]);
  const headers = [["Content-Type", `multipart/form-data; boundary=${boundary}`]];
  const answer = await backend.request({ method: "PATCH", uri, headers, body });
  if (answer.status !== 200) throw new Error(`storing the picture answered ${answer.status}: ${answer.body}`);
}
