// Files and folders the page flows set up: pictures made here, and a channels folder with
// channels in it through the backend's API.
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { acceptAgreement } from "./helpers.mjs";
import { solidPng, wav } from "./media-fixtures.mjs";

// A PNG of one colour; `size` pads it with bytes after its end to exactly that many.
export function png({ width = 64, height = 36, rgb = [70, 95, 255], size } = {}) {
  const image = solidPng(width, height, rgb);
  return size === undefined ? image : Buffer.concat([image, Buffer.alloc(size - image.length)]);
}

// 0.1 s of 16-bit mono silence at 16 kHz.
export const silentWav = (samples = 1600) => wav(samples / 16000, 16000);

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
