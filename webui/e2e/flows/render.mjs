// Renders through the stage harness and the real backend: the MP4 that lands in the video
// folder is read back and checked, and failed or cancelled renders leave the folder as it was.
import { execFile } from "node:child_process";
import { mkdir, readdir, stat } from "node:fs/promises";
import path from "node:path";
import { isDeepStrictEqual, promisify } from "node:util";
import { png, solidPng, wav } from "../media-fixtures.mjs";
import { until } from "../helpers.mjs";

const CHUNK = 16 * 1024 * 1024;
let shared;

// Stores a file through the backend and gives its record.
async function upload(backend, uri, name, data) {
  const type = name.endsWith(".wav") ? "audio/wav" : "image/png";
  const { status, value } = await backend.form("POST", uri, { file: { filename: name, type, data } });
  if (status >= 300) throw new Error(`upload of ${name} answered ${status}: ${JSON.stringify(value)}`);
  return value;
}

// A sine tone at half the full level.
const toneWav = (seconds, frequency) => wav(seconds, 44_100, (t) => 0.5 * Math.sin(2 * Math.PI * frequency * t));

// A channel with one video "Clip": a 3-second tone and three single-colour pictures.
export async function makeVideo(backend, api) {
  const base = path.join(backend.home, "channels");
  await mkdir(base, { recursive: true });
  await backend.json("PUT", "/settings", { baseFolder: base });
  const channel = (await backend.form("POST", "/channels", { name: "Render" })).value;
  const videos = `/channels/${channel.id}/videos`;
  const video = (await backend.form("POST", videos, { title: "Clip" })).value;
  const apiPath = `${videos}/${video.id}`;
  const scenes = ["00-00", "00-02", "00-04"].map((key, i) => ({
    number: i + 1,
    key,
    start: `00:0${2 * i}`,
    end: i < 2 ? `00:0${2 * i + 2}` : null,
    duration: i < 2 ? 2 : null,
    text: `Scene ${i + 1}.`,
  }));
  await backend.json("PUT", `${apiPath}/scenes`, { scenes });
  const tone = await upload(backend, `${apiPath}/audio`, "tone.wav", toneWav(3, 440));
  const picture = async (name, rgb) => upload(backend, `${apiPath}/images`, name, solidPng(64, 36, rgb));
  const files = {
    tone: { key: `audio:${tone.id}`, kind: "audio", name: tone.name, url: tone.url },
    red: await picture("00-00.png", [255, 0, 0]).then((f) => ({ key: `image:${f.id}`, kind: "image", name: f.name, url: f.url })),
    blue: await picture("00-02.png", [0, 0, 255]).then((f) => ({ key: `image:${f.id}`, kind: "image", name: f.name, url: f.url })),
    green: await picture("00-04.png", [0, 255, 0]).then((f) => ({ key: `image:${f.id}`, kind: "image", name: f.name, url: f.url })),
  };
  return { apiUrl: api + apiPath, folder: path.join(base, "Render", "1. Clip"), files, backend, imagesUri: `${apiPath}/images` };
}

export const media = { offset: 0, fit: "cover", scale: 1, x: 0.5, y: 0.5, volume: 1 };
export const scene = (clips, files) => ({
  clips,
  files,
  subtitles: [],
  subtitleStyle: { enabled: false, fontSize: 48, bottom: 0.08 },
  transitions: { enabled: true, type: "crossfade", duration: 0.5 },
  motion: { enabled: false, mode: "zoom-in", amount: 0.03, smooth: true },
});

// Red, then blue crossfading in over 1.5–2 s; the tone from 0.5 to 2.5 s.
function firstScene({ red, blue, tone }) {
  return scene(
    [
      { id: "r", kind: "image", track: "main", start: 0, duration: 1.5, file: red.key, ...media },
      { id: "b", kind: "image", track: "main", start: 1.5, duration: 1.5, file: blue.key, ...media },
      { id: "t", kind: "audio", track: "audio", start: 0.5, duration: 2, file: tone.key, ...media },
    ],
    [red, blue, tone],
  );
}

// The harness page, with every PUT it sends noted as [position, length].
async function openHarness(page, origin) {
  const harness = await page.context().newPage();
  harness.setDefaultTimeout(180_000);
  const puts = [];
  await harness.route("**/editor/render/*?position=*", (route) => {
    const request = route.request();
    puts.push([Number(new URL(request.url()).searchParams.get("position")), request.postDataBuffer()?.length ?? 0]);
    return route.fallback();
  });
  await harness.goto(`${origin}/editor-harness.html?renderer=canvas`);
  await harness.waitForFunction(() => window.editorHarness);
  return { harness, puts };
}

const render = (harness, input) => harness.evaluate((given) => window.editorHarness.render(given), input);
const probe = (harness, ask) => harness.evaluate((given) => window.editorHarness.probeRender(given), ask);
// The backend removes an upload as it answers its DELETE, which is logged before that.
async function settledFolder(folder, expected) {
  const settled = async () => isDeepStrictEqual(await readdir(folder), expected);
  await until("the video folder to settle", settled, 60_000).catch(() => {});
  return readdir(folder);
}

const mp4s = async (folder) => (await readdir(folder)).filter((name) => name.endsWith(".mp4")).sort();
const near = (value, wanted, slack) => Math.abs(value - wanted) <= slack;
const close = (rgb, wanted) => rgb.every((channel, i) => Math.abs(channel - wanted[i]) <= 24);

async function ffprobe(file) {
  const run = promisify(execFile);
  try {
    await run("ffprobe", ["-version"]);
  } catch {
    return null;
  }
  const { stdout } = await run("ffprobe", ["-v", "error", "-count_frames", "-show_streams", "-of", "json", file]);
  return JSON.parse(stdout).streams;
}

// Each PUT stays inside one chunk, and together they cover the stored file exactly; a file of
// more than one chunk has its header rewritten by a later PUT below earlier bytes.
function checkPuts(assert, puts, size) {
  assert.ok(puts.length > 0);
  for (const [position, length] of puts) {
    assert.equal(Math.floor(position / CHUNK), Math.floor((position + length - 1) / CHUNK), `PUT at ${position}`);
  }
  if (size > CHUNK) {
    const ends = puts.map(([position, length]) => position + length);
    const rewrites = puts.filter(([position], i) => i > 0 && position < Math.max(...ends.slice(0, i)));
    assert.ok(rewrites.some(([position]) => position < CHUNK), "no PUT went back to the header");
  }
  assert.equal(Math.max(...puts.map(([position, length]) => position + length)), size);
  const covered = [...puts].sort((a, b) => a[0] - b[0]).reduce((end, [position, length]) => {
    assert.ok(position <= end, `a gap before ${position}`);
    return Math.max(end, position + length);
  }, 0);
  assert.equal(covered, size);
}

// Pictures of coarse random noise, so that every frame under motion costs the encoder many bytes.
function noisePng(seed) {
  let state = seed;
  const next = () => (state = (state * 1_103_515_245 + 12_345) % 2_147_483_648) >> 16;
  return png(480, 270, () => [next() & 255, next() & 255, next() & 255]);
}

export const flows = [
  [
    "a short render lands in the video folder and decodes with its frames, key frames, colours and sound",
    async (page, { origin, assert, backend, api }) => {
      shared = await makeVideo(backend, api);
      const { apiUrl, folder, files } = shared;
      const { harness, puts } = await openHarness(page, origin);
      const result = await render(harness, { apiUrl, data: firstScene(files), duration: 3, fps: 30 });
      assert.equal(result.error, undefined, result.error);
      assert.equal(result.file.name, "Clip");
      assert.deepEqual(
        result.progress.map(({ ratio }) => Number(ratio.toFixed(3))),
        [0, 0.344, 0.678, 1],
      );
      assert.deepEqual(await mp4s(folder), ["Clip.mp4"]);
      const { size } = await stat(path.join(folder, "Clip.mp4"));
      assert.equal(result.file.size, size);
      checkPuts(assert, puts, size);

      const read = await probe(harness, {
        url: result.file.url,
        frames: [0.5, 1.75, 2.5],
        points: [[960, 540], [10, 10]],
        loudness: [[0.05, 0.45], [1, 2], [2.6, 2.95]],
      });
      assert.deepEqual([read.video.width, read.video.height, read.video.packets], [1920, 1080, 90]);
      assert.deepEqual(read.video.keyTimes, [0, 2]);
      assert.ok(near(read.duration, 3, 0.05), `duration ${read.duration}`);
      assert.deepEqual([read.audio.codec, read.audio.channels, read.audio.rate], ["opus", 2, 48_000]);
      const [red, mixed, blue] = read.colours.map(([centre]) => centre);
      assert.ok(close(red, [255, 0, 0]), `red at 0.5 s: ${red}`);
      assert.ok(close(mixed, [128, 0, 128]), `half crossfade at 1.75 s: ${mixed}`);
      assert.ok(close(blue, [0, 0, 255]), `blue at 2.5 s: ${blue}`);
      const [before, during, after] = read.levels;
      assert.ok(before < 0.01 && after < 0.01, `silence around the tone: ${read.levels}`);
      assert.ok(near(during, 0.354, 0.05), `the tone's level: ${during}`);

      const streams = await ffprobe(path.join(folder, "Clip.mp4"));
      if (streams) {
        const video = streams.find((stream) => stream.codec_type === "video");
        const audio = streams.find((stream) => stream.codec_type === "audio");
        assert.deepEqual([video.width, video.height, Number(video.nb_read_frames)], [1920, 1080, 90]);
        assert.deepEqual([audio.channels, Number(audio.sample_rate)], [2, 48_000]);
      }
      shared.first = result.file;
      await harness.close();
    },
  ],
  [
    "a video clip on the overlay track is drawn and heard from its offset, and the taken title gives “ (2)”",
    async (page, { origin, assert, api }) => {
      const { apiUrl, folder, files, first } = shared;
      const clip = { key: `video:${first.id}`, kind: "video", name: first.name, url: first.url.replace(/^\//, `${api}/`) };
      const data = scene(
        [
          { id: "g", kind: "image", track: "main", start: 0, duration: 3, file: files.green.key, ...media },
          // The first render from its 0.25 s, at half volume: red until 1.75 s, then blue; its tone from 1.25 s.
          { id: "v", kind: "video", track: "overlay", start: 1, duration: 2, file: clip.key, ...media, offset: 0.25, volume: 0.5 },
        ],
        [files.green, clip],
      );
      const { harness } = await openHarness(page, origin);
      const result = await render(harness, { apiUrl, data, duration: 3, fps: 25 });
      assert.equal(result.error, undefined, result.error);
      assert.equal(result.file.name, "Clip (2)");
      assert.deepEqual(await mp4s(folder), ["Clip (2).mp4", "Clip.mp4"]);
      const read = await probe(harness, {
        url: result.file.url,
        frames: [0.5, 1.2, 2.9],
        points: [[960, 540]],
        loudness: [[0.1, 1.2], [1.5, 2.5]],
      });
      assert.equal(read.video.packets, 75);
      const [green, red, blue] = read.colours.map(([centre]) => centre);
      assert.ok(close(green, [0, 255, 0]), `the picture before the clip: ${green}`);
      assert.ok(close(red, [255, 0, 0]), `the clip's red: ${red}`);
      assert.ok(close(blue, [0, 0, 255]), `the clip's blue: ${blue}`);
      assert.ok(read.levels[0] < 0.01, `silence before the clip's tone: ${read.levels[0]}`);
      assert.ok(near(read.levels[1], 0.177, 0.04), `the clip's tone at half volume: ${read.levels[1]}`);
      await harness.close();
    },
  ],
  [
    "a cancelled render deletes its upload and leaves the folder as it was",
    async (page, { origin, assert, apiLog }) => {
      const { apiUrl, folder, files } = shared;
      const before = await readdir(folder);
      const { harness } = await openHarness(page, origin);
      const result = await render(harness, { apiUrl, data: firstScene(files), duration: 3, fps: 30, cancelAt: 0.3 });
      assert.equal(result.cancelled, true);
      assert.ok(result.progress.length < 4);
      const opened = apiLog.filter(({ method, uri }) => method === "POST" && uri.endsWith("/editor/render")).at(-1);
      assert.equal(opened.status, 201);
      const deleted = () => apiLog.some(({ method, uri }) => method === "DELETE" && /\/editor\/render\/[^/?]+$/.test(uri));
      await until("the upload's delete", deleted, 60_000).catch(() => {});
      assert.ok(deleted(), "the upload was not deleted");
      assert.deepEqual(await settledFolder(folder, before), before);
      await harness.close();
    },
  ],
  [
    "a refused open, a refused chunk and a picture that never comes end the render and leave nothing",
    async (page, { origin, assert, apiLog }) => {
      const { apiUrl, folder, files } = shared;
      const before = await readdir(folder);
      const refuse = (status, body) => (route) =>
        route.fulfill({ status, contentType: "application/json", body: body && JSON.stringify(body) });
      const pictureUrl = new URL(files.red.url).pathname;
      const cases = [
        ["**/editor/render", "POST", refuse(507, { error: "The disk is full." }), "The disk is full."],
        ["**/editor/render/*?position=*", "PUT", refuse(413, { error: "The chunk is too large." }), "The chunk is too large."],
        ["**/editor/render/*?position=*", "PUT", refuse(502, ""), "Could not write the file (502)."],
        [`**${pictureUrl}*`, "GET", () => {}, `Rendering failed. (“${files.red.name}”)`],
      ];
      // Long enough for the other picture to arrive on a busy machine, short for the one that never does.
      const bounds = { picture: 5000, decode: 30_000, encoder: 30_000, request: 60_000 };
      for (const [pattern, method, answer, message] of cases) {
        const { harness } = await openHarness(page, origin);
        await harness.route(pattern, (route) => (route.request().method() === method ? answer(route) : route.fallback()));
        const deletes = apiLog.filter(({ method: m }) => m === "DELETE").length;
        const result = await render(harness, { apiUrl, data: firstScene(files), duration: 3, fps: 30, bounds });
        assert.equal(result.error, message);
        if (method !== "POST") {
          const deleted = () => apiLog.filter(({ method: m }) => m === "DELETE").length > deletes;
          await until("the upload's delete", deleted, 60_000).catch(() => {});
          assert.ok(deleted(), `the upload was not deleted after “${message}”`);
        }
        assert.deepEqual(await settledFolder(folder, before), before);
        await harness.close();
      }
    },
  ],
  [
    "a render of more than one chunk keeps each PUT inside its chunk and rewrites the header below",
    async (page, { origin, assert }) => {
      const { apiUrl, folder } = shared;
      const pictures = [];
      for (const seed of [1, 2]) {
        const stored = await upload(shared.backend, shared.imagesUri, `00-0${2 * seed}.png`, noisePng(seed));
        pictures.push({ key: `image:${stored.id}`, kind: "image", name: stored.name, url: stored.url });
      }
      // The encoder keeps to about 6 Mbit/s at this size and quality: 23 s pass one chunk.
      const seconds = 23;
      const data = {
        ...scene(
          pictures.map((picture, i) => ({
            id: `n${i}`, kind: "image", track: "main", start: (i * seconds) / 2, duration: seconds / 2, file: picture.key, ...media,
          })),
          pictures,
        ),
        motion: { enabled: true, mode: "zoom-in", amount: 0.3, smooth: false },
      };
      const { harness, puts } = await openHarness(page, origin);
      const result = await render(harness, { apiUrl, data, duration: seconds, fps: 24 });
      assert.equal(result.error, undefined, result.error);
      const { size } = await stat(path.join(folder, `${result.file.name}.mp4`));
      assert.equal(result.file.size, size);
      assert.ok(size > CHUNK, `only ${size} bytes`);
      checkPuts(assert, puts, size);
      await harness.close();
    },
  ],
];
