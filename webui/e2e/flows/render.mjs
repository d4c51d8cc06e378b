// Renders through the stage harness and the real backend: the MP4 that lands in the video
// folder is read back with ffprobe and ffmpeg, and failed or cancelled renders leave the folder
// as it was.
import { execFile } from "node:child_process";
import { mkdir, readdir, readFile, stat } from "node:fs/promises";
import path from "node:path";
import { isDeepStrictEqual, promisify } from "node:util";
import { png, solidPng, wav } from "../media-fixtures.mjs";
import { acceptAgreement, editorPictures, openApp, until } from "../helpers.mjs";
import { looks, shootLook } from "../looks.mjs";

const CHUNK = 16 * 1024 * 1024;
const RATE = 48_000;
let shared;

// Stores a file through the backend and gives its record.
async function upload(backend, uri, name, data) {
  const type = name.endsWith(".wav") ? "audio/wav" : name.endsWith(".m4a") ? "audio/mp4" : "image/png";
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
  return {
    apiUrl: api + apiPath,
    apiPath,
    folder: path.join(base, "Render", "1. Clip"),
    files,
    backend,
    page: `${apiPath}/edit?tab=editor`,
  };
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
// The backend removes an upload as it answers its DELETE, which is logged before that.
async function settledFolder(folder, expected) {
  const settled = async () => isDeepStrictEqual(await readdir(folder), expected);
  await until("the video folder to settle", settled, 60_000).catch(() => {});
  return readdir(folder);
}

const mp4s = async (folder) => (await readdir(folder)).filter((name) => name.endsWith(".mp4")).sort();
const near = (value, wanted, slack) => Math.abs(value - wanted) <= slack;
const close = (rgb, wanted) => rgb.every((channel, i) => Math.abs(channel - wanted[i]) <= 24);

// The stored file as ffprobe and ffmpeg read it.
const run = (program, args) => promisify(execFile)(program, args, { encoding: "buffer", maxBuffer: 256 * 1024 * 1024 });

async function probeFile(file) {
  const args = ["-v", "error", "-count_frames", "-show_streams", "-show_format", "-of", "json", file];
  const { streams, format } = JSON.parse((await run("ffprobe", args)).stdout);
  const keys = ["-v", "error", "-select_streams", "v", "-show_entries", "packet=pts_time,flags", "-of", "json", file];
  const { packets } = JSON.parse((await run("ffprobe", keys)).stdout);
  return {
    video: streams.find((stream) => stream.codec_type === "video"),
    audio: streams.find((stream) => stream.codec_type === "audio"),
    duration: Number(format.duration),
    keyTimes: packets.filter((packet) => packet.flags.startsWith("K")).map((packet) => Number(packet.pts_time)),
  };
}

// [r, g, b] of the first frame at or after `time`, at each point.
async function colours(file, time, points) {
  const frame = (await run("ffmpeg", ["-v", "error", "-ss", String(time), "-i", file, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"])).stdout;
  return points.map(([x, y]) => [...frame.subarray((y * 1920 + x) * 3, (y * 1920 + x) * 3 + 3)]);
}

// The left channel of the stored sound.
async function sound(file) {
  const raw = (await run("ffmpeg", ["-v", "error", "-i", file, "-map", "0:a", "-af", "pan=mono|c0=c0", "-f", "f32le", "-"])).stdout;
  return new Float32Array(raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.byteLength));
}

function rms(samples, from, to) {
  let sum = 0;
  const [first, last] = [Math.round(from * RATE), Math.min(samples.length, Math.round(to * RATE))];
  for (let i = first; i < last; i += 1) sum += samples[i] * samples[i];
  return last > first ? Math.sqrt(sum / (last - first)) : 0;
}

// Seconds at which a tone of RMS `level` begins after `after`: where the RMS over `window` samples
// first reaches half of it, less the quarter window that takes.
function toneOnset(samples, after, level, window = 96) {
  let power = 0;
  const first = Math.round(after * RATE);
  for (let i = first; i < first + window; i += 1) power += samples[i] ** 2;
  for (let end = first + window; end < samples.length; end += 1) {
    if (power / window >= (level / 2) ** 2) return (end - window / 4) / RATE;
    power += samples[end] ** 2 - samples[end - window] ** 2;
  }
  return null;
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

      const file = path.join(folder, "Clip.mp4");
      const { video, audio, duration, keyTimes } = await probeFile(file);
      assert.deepEqual([video.codec_name, video.width, video.height, Number(video.nb_read_frames)], ["h264", 1920, 1080, 90]);
      assert.deepEqual(keyTimes, [0, 2]);
      assert.ok(near(duration, 3, 0.05), `duration ${duration}`);
      assert.deepEqual([audio.codec_name, audio.channels, Number(audio.sample_rate)], ["opus", 2, RATE]);
      const [red] = await colours(file, 0.5, [[960, 540]]);
      const [mixed] = await colours(file, 1.75, [[960, 540]]);
      const [blue, corner] = await colours(file, 2.5, [[960, 540], [10, 10]]);
      assert.ok(close(red, [255, 0, 0]), `red at 0.5 s: ${red}`);
      assert.ok(close(mixed, [128, 0, 128]), `half crossfade at 1.75 s: ${mixed}`);
      assert.ok(close(blue, [0, 0, 255]) && close(corner, [0, 0, 255]), `blue at 2.5 s: ${blue}, ${corner}`);
      const samples = await sound(file);
      assert.ok(near(samples.length / RATE, 3, 0.025), `the sound lasts ${samples.length / RATE} s`);
      assert.ok(rms(samples, 0.05, 0.45) < 0.01 && rms(samples, 2.6, 2.95) < 0.01, "silence around the tone");
      assert.ok(near(rms(samples, 1, 2), 0.354, 0.05), `the tone's level: ${rms(samples, 1, 2)}`);
      const onset = toneOnset(samples, 0.25, 0.354);
      assert.ok(onset !== null && near(onset, 0.5, 0.003), `the tone starts at ${onset} s`);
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
      const file = path.join(folder, "Clip (2).mp4");
      assert.equal(Number((await probeFile(file)).video.nb_read_frames), 75);
      const [green] = await colours(file, 0.5, [[960, 540]]);
      const [red] = await colours(file, 1.2, [[960, 540]]);
      const [blue] = await colours(file, 2.9, [[960, 540]]);
      assert.ok(close(green, [0, 255, 0]), `the picture before the clip: ${green}`);
      assert.ok(close(red, [255, 0, 0]), `the clip's red: ${red}`);
      assert.ok(close(blue, [0, 0, 255]), `the clip's blue: ${blue}`);
      const samples = await sound(file);
      assert.ok(rms(samples, 0.1, 1.2) < 0.01, `silence before the clip's tone: ${rms(samples, 0.1, 1.2)}`);
      assert.ok(near(rms(samples, 1.5, 2.5), 0.177, 0.04), `the clip's tone at half volume: ${rms(samples, 1.5, 2.5)}`);
      const onset = toneOnset(samples, 1, 0.177);
      assert.ok(onset !== null && near(onset, 1.25, 0.003), `the clip's tone starts at ${onset} s`);
      await harness.close();
    },
  ],
  [
    "the editor's render panel: running, cancelled, then a render stored and listed under the video files",
    async (page, { origin, assert, backend, shots, apiLog }) => {
      const { folder } = shared;
      await acceptAgreement(backend);
      const before = await readdir(folder);
      // The upload's opening is held, so that the panel stays running while it is looked at.
      let holding = true;
      const held = [];
      await page.route("**/editor/render", (route) =>
        holding && route.request().method() === "POST" ? held.push(route) : route.fallback(),
      );
      for (const [lang, theme] of looks) {
        await openApp(page, origin, { lang, theme, at: shared.page });
        await until("the laid-out clips", async () => (await page.locator("[data-clip]").count()) > 0, 60_000);
        await editorPictures(page);
        const start = page.getByRole("button", { name: lang === "en" ? "Render MP4" : "Рендер MP4" });
        await start.click();
        const line = page.getByText(lang === "en" ? /^0% · 0:00 of 0:0\d · encoded by the CPU\. Do not close/ : /^0% · 0:00 з 0:0\d · кодує процесор\. Не закривайте/);
        await line.waitFor({ timeout: 60_000 });
        assert.equal(await page.getByRole("combobox", { name: lang === "en" ? "Frames/s" : "Кадрів/с" }).isDisabled(), true);
        await shootLook(page, shots, `editor-rendering-${lang}-${theme}.png`);
        await page.getByRole("button", { name: lang === "en" ? "Cancel" : "Скасувати" }).click();
        await start.waitFor();
        assert.equal(await page.getByRole("alert").count(), 0, "a cancel shows nothing");
        // The upload opened after the cancel is deleted as soon as it is known.
        const deletes = apiLog.filter(({ method }) => method === "DELETE").length;
        for (const route of held.splice(0)) await route.fallback();
        await until("the upload's delete", async () => apiLog.filter(({ method }) => method === "DELETE").length > deletes, 60_000);
      }
      holding = false;
      assert.deepEqual(await settledFolder(folder, before), before);

      await page.getByRole("button", { name: "Рендер MP4" }).click();
      const done = page.getByText(/^Готово за \d+:\d\d \(кодує процесор\): «Clip \(3\)\.mp4» збережено в папку відео\.$/);
      await done.waitFor({ timeout: 180_000 });
      assert.deepEqual(await mp4s(folder), ["Clip (2).mp4", "Clip (3).mp4", "Clip.mp4"]);
      await page.getByRole("button", { name: /^Відео 3/ }).click();
      await page.locator("[data-files-panel] li", { hasText: "Clip (3)" }).waitFor();
      await page.unroute("**/editor/render");
      await page.evaluate(() => localStorage.setItem("lang", "en"));
    },
  ],
  [
    "leaving the video page during a render asks; Cancel keeps it going, OK cancels it and leaves once its upload is deleted",
    async (page, { origin, assert, apiLog }) => {
      const { folder } = shared;
      const before = await readdir(folder);
      // The first write is held, so that the render stays under way with its upload open.
      const held = [];
      await page.route("**/editor/render/*?position=*", (route) => held.push(route));
      try {
        await openApp(page, origin, { at: shared.page });
        await until("the laid-out clips", async () => (await page.locator("[data-clip]").count()) > 0, 60_000);
        await page.getByRole("button", { name: "Render MP4" }).click();
        const running = page.getByText(/Do not close the application or leave the video page/);
        await running.waitFor({ timeout: 60_000 });
        // Comes once the file's first chunk is full or its frames are made: as long as a render takes.
        await until("the first write", () => held.length > 0, 180_000);

        const back = page.getByRole("link", { name: /Videos of/ });
        const question = page.getByRole("dialog");
        const mark = apiLog.length;
        const deletes = () => apiLog.slice(mark).filter(({ method, uri }) => method === "DELETE" && /\/editor\/render\/[^/?]+$/.test(uri));
        await back.click();
        await question.getByText("You have unsaved changes. Leave the page anyway?").waitFor();
        await question.getByRole("button", { name: "Cancel" }).click();
        await question.waitFor({ state: "detached" });
        assert.ok(page.url().endsWith(shared.page), "Cancel stays on the page");
        assert.equal(await running.count(), 1, "and the render goes on");
        assert.deepEqual(deletes(), []);

        await back.click();
        await question.getByRole("button", { name: "OK" }).click();
        await until("the video list", () => new URL(page.url()).pathname.endsWith("/videos"), 60_000);
        assert.equal(deletes().length, 1, "the upload is deleted before the page goes");
        assert.deepEqual(await settledFolder(folder, before), before);
      } finally {
        await page.unroute("**/editor/render/*?position=*");
        for (const route of held) await route.abort().catch(() => {});
      }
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
    "a refused open, chunk or finish, a PUT or a picture that never comes end the render and leave nothing",
    async (page, { origin, assert, apiLog }) => {
      const { apiUrl, folder, files } = shared;
      const before = await readdir(folder);
      const refuse = (status, body) => (route) =>
        route.fulfill({ status, contentType: "application/json", body: body && JSON.stringify(body) });
      const pictureUrl = new URL(files.red.url).pathname;
      const bounds = { picture: 30_000, decode: 30_000, encoder: 30_000, request: 60_000 };
      // Long enough for the other picture, or the opening, to arrive on a busy machine; short for
      // what never comes.
      const pictureStall = { ...bounds, picture: 5000 };
      const requestStall = { ...bounds, request: 15_000 };
      const cases = [
        ["**/editor/render", "POST", refuse(507, { error: "The disk is full." }), "The disk is full."],
        ["**/editor/render/*?position=*", "PUT", refuse(413, { error: "The chunk is too large." }), "The chunk is too large."],
        ["**/editor/render/*?position=*", "PUT", refuse(502, ""), "Could not write the file (502)."],
        ["**/editor/render/*/finish", "POST", refuse(502, ""), "Could not save the video (502)."],
        ["**/editor/render/*?position=*", "PUT", () => {}, "Rendering failed. (Could not write the file)", requestStall],
        [`**${pictureUrl}*`, "GET", () => {}, `Rendering failed. (“${files.red.name}”)`, pictureStall],
      ];
      for (const [pattern, method, answer, message, caseBounds = bounds] of cases) {
        const { harness } = await openHarness(page, origin);
        await harness.route(pattern, (route) => (route.request().method() === method ? answer(route) : route.fallback()));
        const deletes = apiLog.filter(({ method: m }) => m === "DELETE").length;
        const result = await render(harness, { apiUrl, data: firstScene(files), duration: 3, fps: 30, bounds: caseBounds });
        assert.equal(result.error, message);
        if (pattern !== "**/editor/render") {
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
    "an encoder that fails while frames are made ends the render with its failure and leaves nothing",
    async (page, { origin, assert, apiLog }) => {
      const { apiUrl, folder, files } = shared;
      const before = await readdir(folder);
      const { harness } = await openHarness(page, origin);
      // The frame encoder reports a failure of its own at its 20th frame, as a broken one does.
      await harness.evaluate(() => {
        const Encoder = window.VideoEncoder;
        window.VideoEncoder = class extends Encoder {
          constructor(init) {
            super(init);
            this.report = init.error;
            this.frames = 0;
          }
          encode(frame, options) {
            super.encode(frame, options);
            if (frame.codedWidth === 1920 && ++this.frames === 20) {
              window.queueMicrotask(() => this.report(new window.DOMException("The encoder broke down.", "EncodingError")));
            }
          }
        };
      });
      const deletes = apiLog.filter(({ method }) => method === "DELETE").length;
      const result = await render(harness, { apiUrl, data: firstScene(files), duration: 3, fps: 30 });
      assert.equal(result.error, "The encoder broke down.");
      const deleted = () => apiLog.filter(({ method }) => method === "DELETE").length > deletes;
      await until("the upload's delete", deleted, 60_000).catch(() => {});
      assert.ok(deleted(), "the upload was not deleted");
      assert.deepEqual(await settledFolder(folder, before), before);
      await harness.close();
    },
  ],
  [
    "a clip whose file cannot be read or decoded gives no picture and no sound, and the render goes on",
    async (page, { origin, assert, api }) => {
      const { apiUrl, folder, files } = shared;
      const broken = (kind, name) => ({ key: `${kind}:${name}`, kind, name, url: `${api}/broken/${name}` });
      const garbage = broken("video", "garbage.mp4");
      const missing = broken("audio", "missing.wav");
      const clips = [
        { id: "r", kind: "image", track: "main", start: 0, duration: 1, file: files.red.key, ...media },
        { id: "g", kind: "video", track: "overlay", start: 0, duration: 1, file: garbage.key, ...media },
        { id: "m", kind: "audio", track: "audio", start: 0, duration: 1, file: missing.key, ...media },
      ];
      const { harness } = await openHarness(page, origin);
      await harness.route("**/broken/garbage.mp4", (route) => route.fulfill({ status: 200, contentType: "video/mp4", body: noisePng(3) }));
      await harness.route("**/broken/missing.wav", (route) => route.fulfill({ status: 404, body: "" }));
      const result = await render(harness, { apiUrl, data: scene(clips, [files.red, garbage, missing]), duration: 1, fps: 24 });
      assert.equal(result.error, undefined, result.error);
      const file = path.join(folder, `${result.file.name}.mp4`);
      const { video, audio } = await probeFile(file);
      assert.equal(Number(video.nb_read_frames), 24);
      const [red] = await colours(file, 0.5, [[960, 540]]);
      assert.ok(close(red, [255, 0, 0]), `the picture under the broken clip: ${red}`);
      assert.ok(audio && rms(await sound(file), 0, 1) < 0.001, "the unreadable sound is silence");

      // A sound clip whose file is not in the project gives the file no sound track at all.
      const silent = scene([clips[0], { ...clips[2], file: "audio:gone" }], [files.red]);
      const again = await render(harness, { apiUrl, data: silent, duration: 1, fps: 24 });
      assert.equal(again.error, undefined, again.error);
      assert.equal((await probeFile(path.join(folder, `${again.file.name}.mp4`))).audio, undefined);
      await harness.close();
    },
  ],
  [
    "a render of more than one chunk keeps each PUT inside its chunk, rewrites the header below, and plays a long AAC clip",
    async (page, { origin, assert }) => {
      const { apiUrl, folder, backend } = shared;
      const pictures = [];
      for (const seed of [1, 2]) {
        const stored = await upload(backend, `${shared.apiPath}/images`, `00-0${2 * seed}.png`, noisePng(seed));
        pictures.push({ key: `image:${stored.id}`, kind: "image", name: stored.name, url: stored.url });
      }
      // A 13-second AAC tone, silent from 10.5 to 11.5 s: its sound is decoded a piece at a time,
      // and the second piece begins inside that silence.
      const m4a = path.join(backend.home, "steps.m4a");
      const tone = "aevalsrc=0.5*sin(2*PI*440*t)*(lt(t\\,10.5)+gte(t\\,11.5)):s=44100:d=13";
      await run("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", tone, "-c:a", "aac", m4a]);
      const stored = await upload(backend, `${shared.apiPath}/audio`, "steps.m4a", await readFile(m4a));
      const steps = { key: `audio:${stored.id}`, kind: "audio", name: stored.name, url: stored.url };
      // The encoder keeps to about 6 Mbit/s at this size and quality: 23 s pass one chunk.
      const seconds = 23;
      const data = {
        ...scene(
          [
            ...pictures.map((picture, i) => ({
              id: `n${i}`, kind: "image", track: "main", start: (i * seconds) / 2, duration: seconds / 2, file: picture.key, ...media,
            })),
            { id: "s", kind: "audio", track: "audio", start: 1, duration: 12, file: steps.key, ...media, offset: 1 },
          ],
          [...pictures, steps],
        ),
        motion: { enabled: true, mode: "zoom-in", amount: 0.3, smooth: false },
      };
      const { harness, puts } = await openHarness(page, origin);
      // The first chunk's PUT, sent while frames are still made, is answered after longer than the
      // encoder's 30 s bound, as on a loaded machine: the encoder waits on it without stalling. The
      // PUT's own bound is wide, for the 16 MiB that follow the hold through this harness.
      let held = false;
      await harness.route("**/editor/render/*?position=*", async (route) => {
        if (!held) {
          held = true;
          await new Promise((resolve) => setTimeout(resolve, 35_000));
        }
        return route.fallback();
      });
      const bounds = { picture: 30_000, decode: 30_000, encoder: 30_000, request: 180_000 };
      const result = await render(harness, { apiUrl, data, duration: seconds, fps: 24, bounds });
      assert.equal(result.error, undefined, result.error);
      const file = path.join(folder, `${result.file.name}.mp4`);
      const { size } = await stat(file);
      assert.equal(result.file.size, size);
      assert.ok(size > CHUNK, `only ${size} bytes`);
      checkPuts(assert, puts, size);

      const samples = await sound(file);
      const levels = [[0.1, 0.9], [1.1, 10.4], [10.6, 11.4], [11.6, 12.9], [13.1, 22.9]].map(([from, to]) => rms(samples, from, to));
      assert.ok(levels[0] < 0.01 && levels[2] < 0.01 && levels[4] < 0.01, `silences: ${levels}`);
      assert.ok(near(levels[1], 0.354, 0.05) && near(levels[3], 0.354, 0.05), `the tone: ${levels}`);
      const onsets = [toneOnset(samples, 0.75, 0.354), toneOnset(samples, 11.25, 0.354)];
      assert.ok(near(onsets[0], 1, 0.003) && near(onsets[1], 11.5, 0.003), `the tone starts at ${onsets}`);
      await harness.close();
    },
  ],
];
