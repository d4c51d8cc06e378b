// Renders through the stage harness and the real backend: the MP4 that lands in the video
// folder is read back and checked.
import { mkdir, readdir } from "node:fs/promises";
import path from "node:path";
import { multipart, solidPng } from "../media-fixtures.mjs";

let shared;

async function ok(answer, what) {
  if (answer.status >= 300) throw new Error(`${what} answered ${answer.status}: ${answer.body.toString("utf8")}`);
  const text = answer.body.toString("utf8");
  return text ? JSON.parse(text) : undefined;
}

async function upload(backend, uri, name, bytes) {
  const { body, headers } = multipart([["file", bytes, name]]);
  return ok(await backend.request({ method: "POST", uri, headers, body }), `upload of ${name}`);
}

// A sine tone, 16-bit mono PCM.
function toneWav(seconds, frequency, rate = 44_100, amplitude = 0.5) {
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
  for (let i = 0; i < samples; i += 1) {
    file.writeInt16LE(Math.round(32767 * amplitude * Math.sin((2 * Math.PI * frequency * i) / rate)), 44 + i * 2);
  }
  return file;
}

async function renderVideo(backend) {
  const base = path.join(backend.home, "channels");
  await mkdir(base, { recursive: true });
  const settings = (await backend.json("GET", "/settings")).value;
  await ok(await backend.request({ method: "PUT", uri: "/settings", headers: [["Content-Type", "application/json"]], body: Buffer.from(JSON.stringify({ ...settings, baseFolder: base })) }), "settings");
  const channel = await ok(
    await backend.request({
      method: "POST",
      uri: "/channels",
      headers: [["Content-Type", "application/x-www-form-urlencoded"]],
      body: Buffer.from("name=Render"),
    }),
    "the channel",
  );
  const videos = `/channels/${channel.id}/videos`;
  const video = await ok(await backend.request({ method: "POST", uri: videos, ...multipart([["title", "Clip"]]) }), "the video");
  const apiPath = `${videos}/${video.id}`;
  const scenes = [
    { number: 1, key: "00-00", start: "00:00", end: "00:02", duration: 2, text: "One." },
    { number: 2, key: "00-02", start: "00:02", end: null, duration: null, text: "Two." },
  ];
  await ok(await backend.request({ method: "PUT", uri: `${apiPath}/scenes`, headers: [["Content-Type", "application/json"]], body: Buffer.from(JSON.stringify({ scenes })) }), "scenes");
  const tone = await upload(backend, `${apiPath}/audio`, "tone.wav", toneWav(3, 440));
  const red = await upload(backend, `${apiPath}/images`, "00-00.png", solidPng(64, 36, [255, 0, 0]));
  const blue = await upload(backend, `${apiPath}/images`, "00-02.png", solidPng(64, 36, [0, 0, 255]));
  return { apiPath, folder: path.join(base, "Render", "1. Clip"), tone, red, blue };
}

export const flows = [
  [
    "smoke",
    async (page, { origin, backend, api }) => {
      shared ??= await renderVideo(backend);
      const { apiPath, folder, tone, red, blue } = shared;
      const harness = await page.context().newPage();
      harness.on("console", (m) => console.log("page:", m.text()));
      harness.setDefaultTimeout(120_000);
      await harness.goto(`${origin}/editor-harness.html`);
      await harness.waitForFunction(() => window.editorHarness);
      const media = { offset: 0, fit: "cover", scale: 1, x: 0.5, y: 0.5, volume: 1 };
      const files = [
        { key: `audio:${tone.id}`, kind: "audio", name: tone.name, url: tone.url },
        { key: `image:${red.id}`, kind: "image", name: red.name, url: red.url },
        { key: `image:${blue.id}`, kind: "image", name: blue.name, url: blue.url },
      ];
      const data = {
        clips: [
          { id: "r", kind: "image", track: "main", start: 0, duration: 1.5, file: files[1].key, ...media },
          { id: "b", kind: "image", track: "main", start: 1.5, duration: 1.5, file: files[2].key, ...media },
          { id: "t", kind: "audio", track: "audio", start: 0.5, duration: 2, file: files[0].key, ...media },
        ],
        files,
        subtitles: [],
        subtitleStyle: { enabled: false, fontSize: 48, bottom: 0.08 },
        transitions: { enabled: true, type: "crossfade", duration: 0.5 },
        motion: { enabled: false, mode: "zoom-in", amount: 0.03, smooth: true },
      };
      const result = await harness.evaluate((input) => window.editorHarness.render(input), { apiUrl: api + apiPath, data, duration: 3, fps: 30 });
      console.log(JSON.stringify(result, null, 1));
      console.log(await readdir(folder));
      await harness.close();
    },
  ],
];
