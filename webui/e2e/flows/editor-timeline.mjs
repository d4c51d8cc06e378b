// The editor step of the video page through the real backend: its layout, moves and trims with
// snapping, vertical drags, cuts, the clip properties, the preview, files and effects, the reset and
// the leave guard, each checked by the editor.json that "Save project" leaves in the video folder.
import { execFile } from "node:child_process";
import { mkdir, readFile, stat } from "node:fs/promises";
import path from "node:path";
import { promisify } from "node:util";
import { acceptAgreement, editorPictures, openApp, until } from "../helpers.mjs";
import { shootEveryLook } from "../looks.mjs";
import { solidPng, wav } from "../media-fixtures.mjs";

export const context = { viewport: { width: 1440, height: 1500 } };

const transcript = "[00:00] First sentence.\n[00:04] Second sentence.\n[00:08] Third sentence.";
// The scene list the page would save for that transcript; it ties the pictures to scenes.
const scenes = [
  { number: 1, key: "00-00", start: "00:00", end: "00:04", duration: 4, text: "First sentence." },
  { number: 2, key: "00-04", start: "00:04", end: "00:08", duration: 4, text: "Second sentence." },
  { number: 3, key: "00-08", start: "00:08", end: null, duration: null, text: "Third sentence." },
];
const zoom = 20;
let made = 0;

async function ok(answer, what) {
  if (answer.status >= 300) throw new Error(`${what} answered ${answer.status}: ${JSON.stringify(answer.value)}`);
}

// A video with 12 s of audio, three pictures time-coded at 0, 4 and 8 s and a stamped transcript.
async function makeVideo(backend) {
  const base = path.join(backend.home, "channels");
  await mkdir(base, { recursive: true });
  await backend.json("PUT", "/settings", { baseFolder: base });
  const name = `Timeline ${++made}`;
  const channel = (await backend.form("POST", "/channels", { name })).value;
  const video = (await backend.form("POST", `/channels/${channel.id}/videos`, { title: "Cut" })).value;
  const api = `/channels/${channel.id}/videos/${video.id}`;
  await ok(await backend.form("PATCH", api, {
    title: "Cut",
    script: "First. Second. Third.",
    transcript,
    scenes: JSON.stringify(scenes),
  }), "the video");
  await ok(await backend.form("POST", `${api}/audio`, { file: { filename: "voice.wav", type: "audio/wav", data: wav(12) } }), "the audio");
  const colours = [[220, 40, 40], [40, 60, 220], [40, 180, 80]];
  for (const [i, code] of ["00-00", "00-04", "00-08"].entries()) {
    const data = solidPng(160, 90, colours[i]);
    await ok(await backend.form("POST", `${api}/images`, { file: { filename: `${code}.png`, type: "image/png", data } }), code);
  }
  return {
    page: `/channels/${channel.id}/videos/${video.id}/edit?tab=editor`,
    stored: path.join(base, name, "1. Cut", "editor.json"),
  };
}

async function openEditor(page, origin, video, look = {}) {
  await openApp(page, origin, { ...look, at: video.page });
  await until("the laid-out clips", async () => (await page.locator("[data-clip]").count()) === 4, 60_000);
}

const clip = (page, title) => page.locator(`[data-clip][title^="${title}"]`);
// A clip by its whole tooltip: its label, a line break, and its start and end.
const clipSpan = (page, label, from, to) => page.locator(`[data-clip][title="${label}\\A ${from} – ${to}"]`);
const content = (page) => page.locator("[data-timeline-content]");

// [r, g, b] of an element as the page shows it, at spots given as fractions of its box.
async function coloursOf(page, locator, spots) {
  const shot = (await locator.screenshot()).toString("base64");
  return page.evaluate(
    async ({ shot, spots }) => {
      const bytes = Uint8Array.from(window.atob(shot), (char) => char.charCodeAt(0));
      const picture = await window.createImageBitmap(new window.Blob([bytes], { type: "image/png" }));
      const context = new window.OffscreenCanvas(picture.width, picture.height).getContext("2d");
      context.drawImage(picture, 0, 0);
      return spots.map(([x, y]) => {
        const [r, g, b] = context.getImageData(Math.floor(x * (picture.width - 1)), Math.floor(y * (picture.height - 1)), 1, 1).data;
        return [r, g, b];
      });
    },
    { shot, spots },
  );
}

// The timeline lies below the preview: it is scrolled into view before any box is measured.
async function boxOf(page, locator) {
  await content(page).scrollIntoViewIfNeeded();
  return locator.boundingBox();
}

// A press on a clip (in its middle, or 3 px inside its end), moved by dx and onto the row of
// `track`, in steps, and released.
async function drag(page, locator, { dx = 0, track, edge = false }) {
  const box = await boxOf(page, locator);
  const from = { x: edge ? box.x + box.width - 3 : box.x + box.width / 2, y: box.y + box.height / 2 };
  const row = track ? await page.locator(`[data-track="${track}"]`).boundingBox() : null;
  const dy = row ? row.y + row.height / 2 - from.y : 0;
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let step = 1; step <= 5; step += 1) await page.mouse.move(from.x + (dx * step) / 5, from.y + (dy * step) / 5);
  await page.mouse.up();
}

async function clickAt(page, time) {
  const box = await boxOf(page, content(page));
  await page.mouse.click(box.x + time * zoom, box.y + 100);
}

async function saveAndRead(page, video) {
  await page.getByRole("button", { name: "Save project" }).click();
  await page.getByText("Saved", { exact: true }).waitFor();
  return JSON.parse(await readFile(video.stored, "utf8"));
}

const byKind = (project, kind) => project.clips.filter((item) => item.kind === kind);

export const flows = [
  [
    "the editor opens on its layout; a snapped move, a trim, a vertical drag, a cut and the clip properties are saved",
    async (page, { origin, backend, assert }) => {
      await acceptAgreement(backend);
      const video = await makeVideo(backend);
      await openEditor(page, origin, video);
      const panel = page.locator("#panel-editor");
      for (const label of ["Text", "Overlay", "Video", "Audio"]) await panel.getByText(label, { exact: true }).first().waitFor();
      assert.equal(await page.locator('[data-track="main"]').count(), 1);
      assert.equal(await page.getByRole("button", { name: "Save project" }).isDisabled(), true);

      // "＋ Text" adds a 3 s text at the playhead (0); moved 4.85 s its end lands 3 px before 8 s and snaps there.
      await page.getByRole("button", { name: "＋ Text" }).click();
      await page.locator("[data-clip-properties]").waitFor();
      await page.getByText("Unsaved changes").waitFor();
      await drag(page, clip(page, "Text"), { dx: 4.85 * zoom });
      // The end is trimmed 3.9 s further and snaps to the audio's end at 12 s.
      await drag(page, clip(page, "Text"), { dx: 3.9 * zoom, edge: true });
      // The 4 s picture dragged down onto the audio row stays on its track; up onto the overlay row it moves.
      await drag(page, clip(page, "00-04"), { track: "audio" });
      let project = await saveAndRead(page, video);
      const moved = byKind(project, "text")[0];
      assert.deepEqual([moved.start, moved.duration, moved.track], [5, 7, "text"]);
      assert.equal(project.clips.find((item) => item.kind === "image" && item.start === 4).track, "main");
      await drag(page, clip(page, "00-04"), { track: "overlay" });

      // Cut mode: two clicks set the marks 1 s apart, the Cut button takes them out of every track.
      await page.getByRole("button", { name: "Scissors: cut out part of the video" }).click();
      await page.getByText(/Click the timeline twice/).waitFor();
      await clickAt(page, 1);
      await clickAt(page, 2);
      assert.equal(await page.getByRole("slider", { name: "Segment mark" }).count(), 2);
      await page.getByRole("button", { name: "Cut", exact: true }).click();
      await page.getByText(/Drag clips with the mouse/).waitFor();

      // The clip properties: the text and a position beyond the frame.
      await clip(page, "Text").click();
      const properties = page.locator("[data-clip-properties]");
      await properties.getByLabel("Text", { exact: true }).fill("Hello");
      await properties.getByLabel("X (center)").fill("-20");
      project = await saveAndRead(page, video);
      const edited = byKind(project, "text")[0];
      assert.deepEqual([edited.text, edited.x, edited.start, edited.duration], ["Hello", -0.2, 4, 7]);
      assert.deepEqual(project.cuts, [{ start: 1, end: 2 }]);
      const overlay = project.clips.find((item) => item.track === "overlay");
      assert.equal(overlay?.kind, "image");
      const audio = byKind(project, "audio").sort((a, b) => a.start - b.start);
      assert.deepEqual(audio.map((item) => [item.start, item.duration, item.offset]), [[0, 1, 0], [1, 10, 2]]);
    },
  ],
  [
    "files '+', a drag onto a row that takes it, effects and the reset behind its question",
    async (page, { origin, backend, assert }) => {
      const video = await makeVideo(backend);
      await openEditor(page, origin, video);
      const files = page.locator("[data-files-panel]");
      assert.deepEqual(
        await files.getByRole("button", { name: /^(Video|Audio|Images) / }).allTextContents(),
        ["Video 0", "Audio 1", "Images 3"],
      );
      // A press on the ruler moves the playhead; "+" adds the file there.
      const ruler = await boxOf(page, content(page));
      await page.mouse.click(ruler.x + 3 * zoom, ruler.y + 10);
      await page.locator("[data-clock-time]").getByText("0:03.0 /").waitFor();
      await files.getByRole("button", { name: /^Audio/ }).click();
      await files.getByRole("button", { name: "Add “voice” to the timeline" }).click();
      await until("the added audio", async () => (await page.locator("[data-clip]").count()) === 5);
      await files.getByRole("button", { name: /^Images/ }).click();
      const row = files.locator("li", { hasText: "00-08" });
      const overlayRow = page.locator('[data-track="overlay"]');
      await row.dragTo(overlayRow, { targetPosition: { x: 6 * zoom, y: 20 } });
      await until("the dropped picture", async () => (await page.locator("[data-clip]").count()) === 6);
      // The audio row does not take a picture.
      await row.dragTo(page.locator('[data-track="audio"]'), { targetPosition: { x: 300, y: 20 } });
      assert.equal(await page.locator("[data-clip]").count(), 6);

      const effects = page.locator("[data-effects-panel]");
      await effects.getByLabel("Show subtitles").check();
      await page.getByText("Subtitles", { exact: true }).first().waitFor();
      await effects.getByRole("button", { name: /^Transitions/ }).click();
      await effects.getByLabel("Transitions between images").uncheck();
      assert.equal(await effects.getByLabel("Slide").isDisabled(), true);
      await effects.getByLabel("Transitions between images").check();
      await effects.getByLabel("Slide").check();
      let project = await saveAndRead(page, video);
      assert.equal(project.clips.filter((item) => item.track === "overlay").length, 1);
      assert.deepEqual(byKind(project, "audio").map((item) => item.start), [0, 3]);
      assert.deepEqual([project.subtitles.enabled, project.transitions.enabled, project.transitions.type], [true, true, "slide"]);

      // A cut typed into the cut bar; then Cancel keeps every hand-made clip and the cut, OK drops
      // them and keeps the settings.
      await page.getByRole("button", { name: "Scissors: cut out part of the video" }).click();
      for (const [field, time] of [["From", "0:01"], ["To", "0:02"]]) {
        await page.getByRole("textbox", { name: field, exact: true }).fill(time);
        await page.getByRole("textbox", { name: field, exact: true }).press("Enter");
      }
      await page.getByRole("button", { name: "Cut", exact: true }).click();
      const clipsAfterCut = await page.locator("[data-clip]").count();
      await page.getByRole("button", { name: "Auto layout" }).click();
      await page.getByRole("dialog").getByRole("button", { name: "Cancel" }).click();
      assert.equal(await page.locator("[data-clip]").count(), clipsAfterCut);
      assert.deepEqual((await saveAndRead(page, video)).cuts, [{ start: 1, end: 2 }]);
      await page.getByRole("button", { name: "Auto layout" }).click();
      await page.getByRole("dialog").getByRole("button", { name: "OK" }).click();
      await until("the fresh layout", async () => (await page.locator("[data-clip]").count()) === 4);
      project = await saveAndRead(page, video);
      assert.equal(project.clips.length, 4);
      assert.deepEqual(project.cuts, []);
      assert.deepEqual([project.subtitles.enabled, project.transitions.type], [true, "slide"]);
    },
  ],
  [
    "zoom, the wheel and the keys: Space plays, Delete removes the selected clip even in cut mode, Escape leaves cut mode",
    async (page, { origin, backend, assert }) => {
      const video = await makeVideo(backend);
      await openEditor(page, origin, video);
      const audio = clip(page, "voice");
      assert.equal(Math.round((await boxOf(page, audio)).width), 12 * zoom);
      await page.getByLabel("Zoom").fill("100");
      assert.equal(Math.round((await boxOf(page, audio)).width), 12 * 100);
      // A vertical wheel turn scrolls the timeline sideways.
      const scroller = page.locator("[data-timeline-scroller]");
      const box = await boxOf(page, scroller);
      await page.mouse.move(box.x + 200, box.y + 100);
      await page.mouse.wheel(0, 300);
      await until("the sideways scroll", async () => (await scroller.evaluate((element) => element.scrollLeft)) > 0);

      const time = () => page.locator("[data-clock-time]").textContent();
      await page.locator("[data-timeline-content]").click({ position: { x: 10, y: 10 } });
      await page.keyboard.press("Space");
      await page.getByRole("button", { name: "Pause" }).waitFor();
      await page.keyboard.press("Space");
      await page.getByRole("button", { name: "Play" }).waitFor();
      assert.notEqual(await time(), "0:00.0 / 0:12.0");

      await clip(page, "00-08").click();
      await page.getByRole("button", { name: "Scissors: cut out part of the video" }).click();
      await page.getByRole("textbox", { name: "From", exact: true }).fill("0:01");
      await page.getByRole("textbox", { name: "From", exact: true }).press("Enter");
      await page.getByRole("textbox", { name: "To", exact: true }).fill("0:03");
      await page.getByRole("textbox", { name: "To", exact: true }).press("Enter");
      // Out of the field, which keeps its keys.
      await page.locator("[data-clock-time]").click();
      await page.keyboard.press("Delete");
      assert.equal(await clip(page, "00-08").count(), 0);
      assert.equal(await page.getByRole("slider", { name: "Segment mark" }).count(), 2);
      await page.keyboard.press("Escape");
      assert.equal(await page.locator("[data-cut-layer]").count(), 0);
      const project = await saveAndRead(page, video);
      assert.deepEqual(project.cuts, []);
      assert.equal(project.clips.length, 3);

      // At 200 px/s the 12 s of audio are 2,400 px in tiles of 1,024: the last is drawn only once
      // it comes near the view (a canvas never drawn keeps its 300 × 150 default).
      await scroller.evaluate((element) => (element.scrollLeft = 0));
      await page.getByLabel("Zoom").fill("200");
      const tileWidths = () =>
        audio.locator("canvas[data-waveform-tile]").evaluateAll((tiles) => tiles.map((tile) => tile.width));
      await until("the first tiles", async () => (await tileWidths()).join() === "1024,1024,300");
      await scroller.evaluate((element) => (element.scrollLeft = 1500));
      await until("the last tile", async () => (await tileWidths()).join() === "1024,1024,352");
    },
  ],
  [
    "unsaved edits survive a step switch and are asked about before leaving the page or unloading it",
    async (page, { origin, backend, assert, apiLog }) => {
      const video = await makeVideo(backend);
      await openEditor(page, origin, video);
      const unloadPrevented = () =>
        page.evaluate(() => {
          const event = new window.Event("beforeunload", { cancelable: true });
          window.dispatchEvent(event);
          return event.defaultPrevented;
        });
      assert.equal(await unloadPrevented(), false);
      await page.getByRole("button", { name: "＋ Text" }).click();
      // A main-track picture trimmed by hand is the layout's: the next opening lays it out again.
      await drag(page, clip(page, "00-08"), { dx: -2 * zoom, edge: true });
      await clipSpan(page, "00-08", "0:08.0", "0:10.0").waitFor();
      const reads = apiLog.length;
      await page.locator("#tab-title").click();
      await page.locator("#tab-editor").click();
      await clipSpan(page, "00-08", "0:08.0", "0:12.0").waitFor();
      assert.equal(await clip(page, "Text").count(), 1);
      await page.getByText("Unsaved changes").waitFor();
      assert.equal(await unloadPrevented(), true);
      // Lengths, peaks and the players' copies are kept per address: no file is read again.
      const fileReads = apiLog.slice(reads).filter((entry) => /\/audio\/[^/]+\/file/.test(entry.uri));
      assert.deepEqual(fileReads, []);
      await page.getByRole("link", { name: /Videos of/ }).click();
      const question = page.getByRole("dialog");
      await question.getByText("You have unsaved changes. Leave the page anyway?").waitFor();
      await question.getByRole("button", { name: "Cancel" }).click();
      assert.match(page.url(), /\/edit/);
      const saved = await saveAndRead(page, video);
      assert.deepEqual(byKind(saved, "image").map((item) => [item.start, item.duration]), [[0, 4], [4, 4], [8, 4]]);
      assert.equal(byKind(saved, "text").length, 1);
      assert.equal(await unloadPrevented(), false);
      await page.getByRole("link", { name: /Videos of/ }).click();
      await until("the video list", async () => !page.url().includes("/edit"));
    },
  ],
  [
    "the preview picks a main-track picture only once it is selected, and drags it to the frame's edge and past it",
    async (page, { origin, backend, assert }) => {
      const video = await makeVideo(backend);
      await openEditor(page, origin, video);
      const properties = page.locator("[data-clip-properties]");
      const canvas = page.locator("[data-preview] canvas");
      // With the text selected, a click on the picture under it reaches the frame and selects nothing.
      await page.getByRole("button", { name: "＋ Text" }).click();
      await properties.waitFor();
      let box = await canvas.boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height * 0.8);
      await properties.waitFor({ state: "detached" });

      // Selected on the timeline, the picture drags: its centre to the right edge is x 1, further on more.
      await clip(page, "00-00").click();
      await properties.waitFor();
      await properties.getByLabel("Scale").fill("600");
      await page.evaluate(() => window.scrollTo(0, 0));
      box = await canvas.boundingBox();
      const dragBy = async (dx) => {
        // The preview's next frames make the selected picture pickable.
        await page.evaluate(async () => {
          for (let frame = 0; frame < 3; frame += 1) await new Promise((done) => window.requestAnimationFrame(done));
        });
        const from = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
        await page.mouse.move(from.x, from.y);
        await page.mouse.down();
        for (let step = 1; step <= 5; step += 1) await page.mouse.move(from.x + (dx * step) / 5, from.y);
        await page.mouse.up();
        return (await saveAndRead(page, video)).clips.find((item) => item.kind === "image" && item.start === 0);
      };
      let picture = await dragBy(box.width / 2);
      assert.ok(Math.abs(picture.x - 1) <= 0.002 && picture.y === 0.5, `at the right edge: ${picture.x}, ${picture.y}`);
      assert.equal(picture.scale, 5);
      picture = await dragBy(box.width / 4);
      assert.ok(picture.x > 1.2, `past the edge: ${picture.x}`);
    },
  ],
  [
    "with the clock stopped, the preview shows nothing for a picture on its way and draws it once it arrives",
    async (page, { origin, backend, assert }) => {
      const video = await makeVideo(backend);
      // The preview fetches its pictures; the timeline's copies load as images and pass.
      let holding = true;
      const held = [];
      const pictureFile = /\/images\/[^/]+\/file\b/;
      await page.route(pictureFile, (route) =>
        holding && route.request().resourceType() === "fetch" ? held.push(route) : route.fallback(),
      );
      await openEditor(page, origin, video);
      await until("the preview's picture request", async () => held.length > 0, 60_000);
      await editorPictures(page);
      const preview = page.locator("[data-preview]");
      // The middle of the frame and just above its lower edge.
      const spots = [[0.5, 0.5], [0.5, 0.99]];
      assert.deepEqual(await coloursOf(page, preview, spots), [[0, 0, 0], [0, 0, 0]]);
      holding = false;
      for (const route of held.splice(0)) await route.fallback();
      const red = [220, 40, 40];
      const drawn = async () => (await coloursOf(page, preview, spots)).every((rgb) => rgb.every((value, i) => Math.abs(value - red[i]) <= 24));
      await until("the picture in the preview", drawn, 60_000);
      await page.unroute(pictureFile);
    },
  ],
  [
    "a render in the video folder shows its length and first frame, read by ranges, never whole",
    async (page, { origin, backend, assert, apiLog }) => {
      const video = await makeVideo(backend);
      // 8 s of noise, its index at the end of the file as the render writes it.
      const file = path.join(path.dirname(video.stored), "Long render.mp4");
      await promisify(execFile)("ffmpeg", [
        "-v", "error", "-f", "lavfi", "-i", "nullsrc=s=640x360:r=30,geq=random(1)*255:128:128",
        "-t", "8", "-c:v", "libx264", "-preset", "ultrafast", "-b:v", "12M", "-pix_fmt", "yuv420p", file,
      ]);
      const { size } = await stat(file);
      const before = apiLog.length;
      await openEditor(page, origin, video);
      const files = page.locator("[data-files-panel]");
      await files.getByRole("button", { name: "Video 1" }).click();
      const row = files.locator("li", { hasText: "Long render" });
      await row.getByText("0:08").waitFor({ timeout: 60_000 });
      await row.locator("img").waitFor({ timeout: 60_000 });
      const reads = apiLog.slice(before).filter((entry) => /\/editor\/videos\/[^/]+\/file/.test(entry.uri));
      assert.ok(reads.length > 0 && reads.every((entry) => /^bytes=\d+-\d+$/.test(entry.range ?? "")), JSON.stringify(reads));
      const bytes = reads.reduce((sum, { range }) => {
        const [from, to] = range.slice(6).split("-").map(Number);
        return sum + Math.min(to, size - 1) - from + 1;
      }, 0);
      assert.ok(size > 8_000_000 && bytes < size / 2, `${bytes} of ${size} bytes read`);
    },
  ],
  [
    "a long files list keeps its height and draws only the rows near its view",
    async (page, { backend, origin, assert }) => {
      const video = await makeVideo(backend);
      const api = video.page.replace(/\/edit\?.*$/, "");
      // A scene's other versions ("1a", "1b", ...) are listed but never laid out.
      for (let i = 0; i < 40; i += 1) {
        const data = solidPng(16, 9, [i * 6, 100, 100]);
        const filename = `${1 + (i % 3)}${String.fromCharCode(97 + Math.floor(i / 3))}.png`;
        await ok(await backend.form("POST", `${api}/images`, { file: { filename, type: "image/png", data } }), filename);
      }
      await openEditor(page, origin, video);
      const list = page.locator("[data-files-panel] ul");
      await until("the listed pictures", async () => (await list.locator("[data-file-key]").count()) > 0);
      const view = await list.evaluate((element) => ({ height: element.parentElement.clientHeight, rows: element.children.length }));
      assert.ok(view.height <= 360, `the list's view is ${view.height} px tall`);
      assert.ok(view.rows < 43, `${view.rows} of 43 rows drawn`);
    },
  ],
  [
    "looks: idle, cut mode and the clip properties",
    async (page, env) => {
      const video = await makeVideo(env.backend);
      const ready = async (target) => {
        await until("the laid-out clips", async () => (await target.locator("[data-clip]").count()) === 4, 60_000);
        await editorPictures(target);
      };
      await shootEveryLook(page, env, "editor-idle", video.page, ready);
      await shootEveryLook(page, env, "editor-cut-mode", video.page, async (target) => {
        await ready(target);
        await target.locator("button[aria-pressed][aria-label]").click();
        await clickAt(target, 3);
        await clickAt(target, 6);
        await target.locator("[data-cut-layer]").waitFor();
      });
      // A new text clip is selected at once; its properties have the most fields.
      await shootEveryLook(page, env, "editor-properties", video.page, async (target) => {
        await ready(target);
        await target.locator("#panel-editor button:text-matches('^＋ ')").click();
        await target.locator("[data-clip-properties]").waitFor();
      });
    },
  ],
];
