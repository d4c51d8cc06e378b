// The editor engine through its stage harness and the real backend: the stored document, the
// opening against uploaded files, and pixels of drawn frames on both renderers.
import { mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { multipart, png, solidPng, wav } from "../media-fixtures.mjs";

const RED = [255, 0, 0];
const BLUE = [0, 0, 255];
const GREEN = [0, 255, 0];
const YELLOW = [255, 255, 0];
const WHITE = [255, 255, 255];
const CYAN = [0, 255, 255];
const MAGENTA = [255, 0, 255];

// One video for every editor flow, made through the API once.
let shared;

const editorTranscript = "[00:00] First sentence.\n[00:02] Second sentence.";
// The scene list the video page would save for that transcript, which ties the pictures to scenes.
const editorScenes = [
  { number: 1, key: "00-00", start: "00:00", end: "00:02", duration: 2, text: "First sentence." },
  { number: 2, key: "00-02", start: "00:02", end: null, duration: null, text: "Second sentence." },
];

async function ok(answer, what) {
  if (answer.status >= 300) throw new Error(`${what} answered ${answer.status}: ${answer.body.toString("utf8")}`);
  const text = answer.body.toString("utf8");
  return text ? JSON.parse(text) : undefined;
}

async function upload(backend, uri, name, bytes) {
  const { body, headers } = multipart([["file", bytes, name]]);
  return ok(await backend.request({ method: "POST", uri, headers, body }), `upload of ${name}`);
}

function editorVideo(backend) {
  shared ??= makeEditorVideo(backend);
  return shared;
}

async function makeEditorVideo(backend) {
  const base = path.join(backend.home, "channels");
  await mkdir(base, { recursive: true });
  const settings = (await backend.json("GET", "/settings")).value;
  const saved = await backend.json("PUT", "/settings", { ...settings, baseFolder: base });
  if (saved.status !== 200) throw new Error(`settings answered ${saved.status}`);
  const channel = await ok(
    await backend.request({
      method: "POST",
      uri: "/channels",
      headers: [["Content-Type", "application/x-www-form-urlencoded"]],
      body: Buffer.from("name=Editor"),
    }),
    "the channel",
  );
  const form = multipart([
    ["title", "Stage"],
    ["script", "First sentence. Second sentence."],
  ]);
  const videos = `/channels/${channel.id}/videos`;
  const video = await ok(await backend.request({ method: "POST", uri: videos, ...form }), "the video");
  const apiPath = `${videos}/${video.id}`;
  const scenes = await backend.json("PUT", `${apiPath}/scenes`, { scenes: editorScenes });
  if (scenes.status !== 200) throw new Error(`the scene list answered ${scenes.status}`);
  await upload(backend, `${apiPath}/audio`, "a.wav", wav(2));
  await upload(backend, `${apiPath}/audio`, "b.wav", wav(3));
  const pictures = {
    "00-00.png": solidPng(64, 36, RED),
    "00-02.png": solidPng(64, 36, BLUE),
    "00-02b.png": solidPng(64, 36, GREEN),
    // Tied to scene 1 by their number; the layout leaves them out, as their names end in a letter.
    "1 green.png": solidPng(64, 36, GREEN),
    "1 yellow.png": solidPng(64, 36, YELLOW),
    "1 white.png": solidPng(64, 36, WHITE),
    "1 dot.png": solidPng(1, 1, YELLOW),
    "1 ramp.png": png(192, 108, (x) => [Math.round((255 * x) / 191), 0, 0]),
    "1 huge.png": png(9000, 100, (x) => (x < 4500 ? CYAN : MAGENTA)),
  };
  for (const [name, bytes] of Object.entries(pictures)) await upload(backend, `${apiPath}/images`, name, bytes);
  const images = await ok(await backend.request({ method: "GET", uri: `${apiPath}/images` }), "the image list");
  const files = Object.fromEntries(
    images.map((image) => [
      image.name.replace(/^1 /, ""),
      { key: `image:${image.id}`, kind: "image", name: image.name, url: image.url },
    ]),
  );
  return { apiPath, folder: path.join(base, "Editor", "1. Stage"), files };
}

async function openHarness(page, origin, { renderer = "webgl", lang = "en", query = "" } = {}) {
  const harness = await page.context().newPage();
  const errors = [];
  harness.on("pageerror", (error) => errors.push(error));
  await harness.setViewportSize({ width: 1920, height: 1080 });
  // A busy machine may take a while to start the stage's renderer: wait for it, not for a time.
  harness.setDefaultTimeout(60_000);
  await harness.goto(`${origin}/editor-harness.html?renderer=${renderer}${query}`);
  await harness.evaluate((lang) => localStorage.setItem("lang", lang), lang);
  await harness.reload();
  await harness.waitForFunction(() => window.editorHarness);
  return {
    page: harness,
    run: (fn, arg) => harness.evaluate(fn, arg),
    async close() {
      await harness.close();
      if (errors.length) throw errors[0];
    },
  };
}

async function keepFrame(harness, shots, name) {
  const url = await harness.run(() => window.editorHarness.snapshot());
  const folder = path.join(shots, "..", "editor-frames");
  await mkdir(folder, { recursive: true });
  await writeFile(path.join(folder, `${name}.png`), Buffer.from(url.split(",")[1], "base64"));
}

const media = { offset: 0, fit: "cover", scale: 1, x: 0.5, y: 0.5, volume: 1 };
const image = (file, start, duration, fields = {}) => {
  const place = { id: `${file.name}-${start}`, kind: "image", track: "main", start, duration, file: file.key };
  return { ...place, ...media, ...fields };
};

const text = (id, start, duration, fields) => ({
  id,
  kind: "text",
  track: "text",
  start,
  duration,
  text: "Text",
  fontSize: 72,
  color: "#ffffff",
  x: 0.5,
  y: 0.5,
  background: false,
  ...fields,
});

function scene(clips, files, fields = {}) {
  return {
    clips,
    files: Object.values(files),
    subtitles: [],
    subtitleStyle: { enabled: false, fontSize: 48, bottom: 0.08 },
    transitions: { enabled: true, type: "crossfade", duration: 0.5 },
    motion: { enabled: false, mode: "zoom-in", amount: 0.03, smooth: true },
    ...fields,
  };
}

// Draws a frame and reads the colours at the given points.
async function frame(harness, data, time, points) {
  return harness.run(
    async ([data, time, points]) => {
      const timedOut = await window.editorHarness.draw(data, time);
      return { timedOut, colours: window.editorHarness.pixels(points) };
    },
    [data, time, points],
  );
}

function assertColour(assert, actual, expected, what, tolerance = 12) {
  const close = actual.every((value, i) => Math.abs(value - expected[i]) <= tolerance);
  assert.ok(close, `${what}: got ${actual}, expected ${expected}`);
}

const CENTRE = [960, 540];

async function pixelChecks(page, { origin, assert, backend, shots }, renderer) {
  const { files } = await editorVideo(backend);
  const harness = await openHarness(page, origin, { renderer });
  const check = async (name, data, time, expectations) => {
    const points = expectations.map(([point]) => point);
    const { timedOut, colours } = await frame(harness, data, time, points);
    assert.deepEqual(timedOut, [], `${name}: no picture timed out`);
    await keepFrame(harness, shots, `${renderer}-${name}`);
    expectations.forEach(([point, colour, tolerance], i) => assertColour(assert, colours[i], colour, `${name} at ${point}`, tolerance));
  };
  const pair = [image(files["00-00"], 0, 4), image(files["00-02"], 4, 6)];
  const withTransition = (type, duration) => scene(pair, files, { transitions: { enabled: true, type, duration } });

  await check("crossfade", withTransition("crossfade", 0.5), 4.25, [[CENTRE, [128, 0, 128], 20]]);
  await check("crossfade-end", withTransition("crossfade", 0.5), 4.5, [[CENTRE, BLUE]]);
  await check("black-out", withTransition("black", 2), 3.5, [[CENTRE, [128, 0, 0], 20]]);
  await check("black-middle", withTransition("black", 2), 4, [[CENTRE, [0, 0, 0]]]);
  await check("black-in", withTransition("black", 2), 4.5, [[CENTRE, [0, 0, 128], 20]]);
  await check("slide", withTransition("slide", 0.5), 4.25, [
    [[480, 540], RED],
    [[1440, 540], BLUE],
  ]);
  const gap = scene([image(files["00-00"], 0, 4), image(files["00-02"], 4.1, 6)], files);
  await check("gap", gap, 4.05, [[CENTRE, [0, 0, 0]]]);
  await check("after-gap", gap, 4.1, [[CENTRE, BLUE]]);

  // The ramp is 192 pixels wide, red growing to the right; drawn ten times larger, then moved.
  const ramp = (mode, amount) =>
    scene([image(files.ramp, 0, 4)], files, { motion: { enabled: true, mode, amount, smooth: false } });
  await check("pan-start", ramp("pan", 0.1), 0, [[CENTRE, [116, 0, 0], 8]]);
  await check("pan-end", ramp("pan", 0.1), 3.999, [[CENTRE, [140, 0, 0], 8]]);
  await check("zoom-start", ramp("zoom-in", 0.3), 0, [[[100, 540], [13, 0, 0], 8]]);
  await check("zoom-end", ramp("zoom-in", 0.3), 3.999, [[[100, 540], [40, 0, 0], 8]]);

  // The main picture under two overlays, the later one above; an empty text draws no box.
  const stacked = scene(
    [
      text("words", 0, 5, { text: "", background: true, fontSize: 10 }),
      image(files.green, 0, 5, { id: "bottom", track: "overlay", scale: 0.5, x: 0.25 }),
      image(files["00-00"], 0, 5),
      image(files.yellow, 0, 5, { id: "top", track: "overlay", scale: 0.25, x: 0.25 }),
    ],
    files,
  );
  await check("order", stacked, 1, [
    [[480, 540], YELLOW],
    [[480, 700], GREEN],
    [[1440, 540], RED],
  ]);

  const boxed = scene([image(files.green, 0, 5), text("box", 0, 5, { text: "Box", fontSize: 100, background: true })], files);
  await frame(harness, boxed, 1, []);
  const bounds = await harness.run(() => {
    const b = window.editorHarness.sceneRenderer.views.get("box").text.getBounds();
    return { minX: b.minX, maxX: b.maxX, minY: b.minY, maxY: b.maxY };
  });
  await check("text-box", boxed, 1, [
    [[Math.round(bounds.minX - 25), 540], [0, 102, 0], 15],
    [[Math.round(bounds.minX - 56), 540], GREEN],
    [[960, Math.round(bounds.maxY + 20)], [0, 102, 0], 15],
    [[960, Math.round(bounds.maxY + 31)], GREEN],
  ]);

  const subtitled = scene([image(files.white, 0, 5)], files, {
    subtitles: [{ number: 1, text: "A subtitle line", start: 0, end: 5, timed: true }],
    subtitleStyle: { enabled: true, fontSize: 48, bottom: 0.08 },
  });
  await check("subtitle", subtitled, 1, [
    [[960, 1003], [102, 102, 102], 15],
    [[960, 1009], WHITE],
  ]);
  const edge = await harness.run(() => window.editorHarness.sceneRenderer.subtitle.text.getBounds().maxY);
  assert.ok(Math.abs(edge - 993.6) < 0.01, `the subtitle's lower edge lies at ${edge}`);

  // A paragraph at size 300 is far taller than any texture: it is drawn coarser, not lost.
  const paragraph = Array.from({ length: 40 }, (_, i) => `word${i}`).join(" ");
  const tall = scene([text("tall", 0, 5, { text: paragraph, fontSize: 300 })], files);
  await frame(harness, tall, 1, []);
  const drawnRow = await harness.run(() => {
    const view = window.editorHarness.sceneRenderer.views.get("tall");
    const grid = Array.from({ length: 1600 }, (_, i) => [560 + (i % 40) * 20, 140 + Math.floor(i / 40) * 20]);
    const lit = window.editorHarness.pixels(grid).filter(([r]) => r > 128).length;
    return { lit, resolution: view.text.resolution, height: view.text.height, limit: window.editorHarness.maxTextureSize };
  });
  await keepFrame(harness, shots, `${renderer}-tall-text`);
  assert.ok(drawnRow.height > drawnRow.limit && drawnRow.resolution < 1, `a ${drawnRow.height}-pixel text at ${drawnRow.resolution}`);
  assert.ok(drawnRow.lit > 20, `the tall text is drawn (${drawnRow.lit} lit points)`);

  // Past the texture limit in both renderers here, drawn scaled down at its own size.
  const huge = scene([image(files.huge, 0, 5, { fit: "contain" })], files);
  await check("huge", huge, 1, [
    [[480, 540], CYAN],
    [[1440, 540], MAGENTA],
    [[480, 500], [0, 0, 0]],
  ]);
  await check("one-pixel", scene([image(files.dot, 0, 5)], files), 1, [[CENTRE, YELLOW]]);
  await check("video-before-its-frame", scene([{ ...image(files.dot, 0, 5), kind: "video", file: "video:x" }], {
    ...files,
    movie: { key: "video:x", kind: "video", name: "movie", url: "http://api.test/none" },
  }), 1, [[CENTRE, [0, 0, 0]]]);
  await harness.close();
}

export const flows = [
  [
    "a messy stored editor document is read, normalised, saved and read back from editor.json",
    async (page, { origin, assert, backend, api }) => {
      const { apiPath, folder } = await editorVideo(backend);
      const messy = {
        version: 1,
        extra: "dropped",
        clips: [
          { id: "a", kind: "image", track: "main", file: "image:gone", start: -3, duration: 0.05, volume: 3, scale: 40, junk: 1 },
          { id: "a", kind: "text", track: "text", text: "Hi", color: "#ABCDEF", fontSize: "big" },
          { id: "t", kind: "text", track: "overlay" },
          { id: 5, kind: "image", track: "main", file: "x" },
          "junk",
        ],
        transitions: { duration: 5, type: "wipe" },
        motion: { amount: 0 },
        cuts: [{ start: 5, end: 7 }, { start: 2, end: 5 }, { start: 3, end: 3 }],
      };
      assert.equal((await backend.json("PUT", `${apiPath}/editor/project`, messy)).status, 204);
      const harness = await openHarness(page, origin);
      const result = await harness.run(async (apiUrl) => {
        const h = window.editorHarness;
        const stored = await h.loadProject(apiUrl);
        const project = h.parseProject(stored);
        await h.saveProject(apiUrl, project);
        return { stored, project, reread: await h.loadProject(apiUrl) };
      }, api + apiPath);
      assert.deepEqual(result.stored, messy);
      const { project } = result;
      assert.deepEqual(
        project.clips.map((clip) => [clip.kind, clip.start, clip.duration]),
        [
          ["image", 0, 0.2],
          ["text", 0, 5],
        ],
      );
      assert.equal(project.clips[0].id, "a");
      assert.notEqual(project.clips[1].id, "a");
      assert.deepEqual([project.clips[0].volume, project.clips[0].scale, project.clips[1].color], [1, 40, "#ABCDEF"]);
      assert.deepEqual(project.cuts, [{ start: 2, end: 7 }]);
      assert.deepEqual([project.transitions.duration, project.transitions.type, project.motion.amount], [2, "crossfade", 0.03]);
      assert.deepEqual(result.reread, project);
      assert.deepEqual(JSON.parse(await readFile(path.join(folder, "editor.json"), "utf8")), project);
      await harness.close();
    },
  ],
  [
    "a refused or failed editor save rejects with its message and a failed read counts as none",
    async (page, { origin, assert, backend, api }) => {
      const { apiPath } = await editorVideo(backend);
      const tooBig = await backend.json("PUT", `${apiPath}/editor/project`, { version: 1, clips: [], pad: "x".repeat(2_200_000) });
      const invalid = await backend.json("PUT", `${apiPath}/editor/project`, { version: 2, clips: [] });
      assert.deepEqual([tooBig.status, invalid.status], [413, 400]);
      const harness = await openHarness(page, origin);
      await harness.page.route("http://nowhere.test/**", (route) => route.abort("failed"));
      const outcome = await harness.run(
        async ([apiUrl]) => {
          const h = window.editorHarness;
          const project = h.parseProject({ version: 1, clips: [] });
          const failure = (promise) => promise.then(() => "saved", (error) => error.message);
          return {
            tooBig: await failure(h.saveProject(apiUrl, { ...project, pad: "x".repeat(2_200_000) })),
            invalid: await failure(h.saveProject(apiUrl, { ...project, version: 2 })),
            missing: await failure(h.saveProject(`${apiUrl}-missing`, project)),
            noAnswer: await failure(h.saveProject("http://nowhere.test/v", project)),
            readMissing: await h.loadProject(`${apiUrl}-missing`),
            readNoAnswer: await h.loadProject("http://nowhere.test/v"),
          };
        },
        [api + apiPath],
      );
      assert.equal(outcome.tooBig, tooBig.value.error);
      assert.equal(outcome.invalid, invalid.value.error);
      assert.ok(outcome.missing && !outcome.missing.startsWith("Could not save"), outcome.missing);
      assert.ok(outcome.noAnswer && outcome.noAnswer !== "saved", outcome.noAnswer);
      assert.deepEqual([outcome.readMissing, outcome.readNoAnswer], [null, null]);
      assert.equal((await backend.json("GET", `${apiPath}/editor/project`)).value.project.version, 1, "the stored document is kept");
      await harness.close();
    },
  ],
  [
    "opening the editor lays out the uploaded WAV tracks, the scene pictures and the subtitles",
    async (page, { origin, assert, backend, api, apiLog }) => {
      const { apiPath } = await editorVideo(backend);
      await backend.json("PUT", `${apiPath}/editor/project`, {
        version: 1,
        clips: [{ id: "note", kind: "text", track: "text", start: 1, duration: 2, text: "kept" }],
        cuts: [{ start: 4, end: 4.5 }],
      });
      const harness = await openHarness(page, origin);
      const before = apiLog.length;
      const opened = await harness.run(
        ([apiUrl, transcript]) => window.editorHarness.openProject(apiUrl, transcript),
        [api + apiPath, editorTranscript],
      );
      const rounded = (value) => Math.round(value * 100) / 100;
      const clips = opened.project.clips.map((clip) => [clip.kind, clip.track, rounded(clip.start), rounded(clip.duration)]);
      assert.deepEqual(clips, [
        ["text", "text", 1, 2],
        ["audio", "audio", 0, 2],
        ["audio", "audio", 2, 2],
        ["audio", "audio", 4, 0.5],
        ["image", "main", 0, 2],
        ["image", "main", 2, 2.5],
      ]);
      assert.deepEqual(
        opened.subtitles.map((s) => [s.text, rounded(s.start), rounded(s.end)]),
        [
          ["First sentence.", 0, 2],
          ["Second sentence.", 2, 4.5],
        ],
      );
      const names = opened.files.map((file) => `${file.kind}:${file.name}`);
      assert.deepEqual(names.slice(0, 2), ["audio:a", "audio:b"]);
      assert.deepEqual(opened.files.slice(0, 2).map((file) => rounded(file.duration)), [2, 3]);
      assert.ok(names.slice(2).every((name) => name.startsWith("image:")));
      const audioReads = apiLog.slice(before).filter((entry) => /\/audio\/[^/]+\/file/.test(entry.uri));
      assert.ok(audioReads.length > 0 && audioReads.every((entry) => entry.range), "the tracks are read by ranges");
      await harness.close();
    },
  ],
  ["the stage's pixels on WebGL", (page, env) => pixelChecks(page, env, "webgl")],
  ["the stage's pixels on the canvas renderer", (page, env) => pixelChecks(page, env, "canvas")],
  [
    "the stage's texts in both languages, in the bundled typeface",
    async (page, { origin, assert, backend, shots }) => {
      const { files } = await editorVideo(backend);
      for (const [lang, word] of [
        ["en", "Text"],
        ["uk", "Текст"],
      ]) {
        const harness = await openHarness(page, origin, { lang });
        const drawn = await harness.run(async ([files, lang]) => {
          const h = window.editorHarness;
          const clip = { ...h.makeTextClip(0), fontSize: 200, y: 0.5 };
          const subtitle = lang === "uk" ? "Субтитр українською" : "An English subtitle";
          await h.draw(
            {
              clips: [clip],
              files,
              subtitles: [{ number: 1, text: subtitle, start: 0, end: 5, timed: true }],
              subtitleStyle: { enabled: true, fontSize: 64, bottom: 0.08 },
              transitions: { enabled: true, type: "crossfade", duration: 0.5 },
              motion: { enabled: true, mode: "zoom-in", amount: 0.03, smooth: true },
            },
            1,
          );
          const b = h.sceneRenderer.views.get(clip.id).text.getBounds();
          const row = [];
          for (let x = Math.round(b.minX); x < b.maxX; x += 2) row.push([x, 540]);
          const white = h.pixels(row).filter(([r, g, b]) => r > 200 && g > 200 && b > 200).length;
          return { text: clip.text, white, face: document.fonts.check('600 48px "Onest Variable"', "Aa Бб") };
        }, [Object.values(files), lang]);
        assert.equal(drawn.text, word);
        assert.ok(drawn.face, "the bundled typeface is loaded for both scripts");
        assert.ok(drawn.white > 10, `the ${lang} text is drawn`);
        await keepFrame(harness, shots, `texts-${lang}`);
        await harness.close();
      }
    },
  ],
  [
    "a picture that never arrives gives up and is reported; one that cannot be decoded is skipped",
    async (page, { origin, assert }) => {
      // Every picture here but the stalled one is local, so only that one can run out of time.
      const local = `data:image/png;base64,${solidPng(64, 36, GREEN).toString("base64")}`;
      const files = { green: { key: "image:local", kind: "image", name: "green", url: local } };
      const harness = await openHarness(page, origin, { query: "&pictureTimeout=3000" });
      const stalled = [];
      await harness.page.route("http://stall.test/**", (route) => stalled.push(route));
      await harness.page.route("http://broken.test/**", (route) =>
        route.fulfill({ status: 200, headers: { "Content-Type": "image/png" }, body: "not a picture" }),
      );
      const extra = {
        stall: { key: "image:stall", kind: "image", name: "stall", url: "http://stall.test/a.png" },
        broken: { key: "image:broken", kind: "image", name: "broken", url: "http://broken.test/b.png" },
      };
      const all = { ...files, ...extra };
      const data = scene(
        [
          image(files.green, 0, 5),
          image(extra.stall, 0, 5, { id: "s", track: "overlay", scale: 0.2, x: 0.2 }),
          image(extra.broken, 0, 5, { id: "b", track: "overlay", scale: 0.2, x: 0.8 }),
        ],
        all,
      );
      const first = await frame(harness, data, 1, [CENTRE, [384, 540]]);
      assert.deepEqual(first.timedOut, ["image:stall"]);
      assertColour(assert, first.colours[0], GREEN, "the frame goes on");
      const again = await frame(harness, data, 2, []);
      assert.deepEqual(again.timedOut, ["image:stall"], "a timed-out picture is not tried again");
      assert.equal(stalled.length, 1);
      await harness.close();
    },
  ],
];
