// The images and scenes steps through the real backend: gallery uploads with their checks and
// the backend's refusals, desktop drops as the window host delivers them, search and delete,
// downloads through the host's save dialog, self-saving scene prompts, uploads into one scene,
// picture and clip deletes, and clip players that fetch their file only when played.
import { mkdir, readdir, readFile, rename, writeFile } from "node:fs/promises";
import path from "node:path";
import { silentWav } from "../fixtures.mjs";
import { acceptAgreement, openApp, until } from "../helpers.mjs";

const TRANSCRIPT = [
  "[00:00] The sea is calm this morning.",
  "[00:07] A red boat leaves the harbour.",
  "[00:12] Gulls follow it out.",
].join("\n");

const SCENES = [
  { number: 1, key: "00-00", start: "00:00", end: "00:07", duration: 7, text: "The sea is calm this morning." },
  { number: 2, key: "00-07", start: "00:07", end: "00:12", duration: 5, text: "A red boat leaves the harbour." },
  { number: 3, key: "00-12", start: "00:12", end: null, duration: null, text: "Gulls follow it out." },
];

let videos = 0;

// A video whose first four steps are done and whose scene list is stored, so the images step opens.
async function videoWithScenes(backend) {
  const channels = path.join(backend.home, "channels");
  await mkdir(channels, { recursive: true });
  await backend.json("PUT", "/settings", { baseFolder: channels });
  const name = `Harbour ${++videos}`;
  const channel = await backend.form("POST", "/channels", { name });
  const video = await backend.form("POST", `/channels/${channel.value.id}/videos`, { title: "Morning boats" });
  const base = `/channels/${channel.value.id}/videos/${video.value.id}`;
  const saved = await backend.form("PATCH", base, {
    title: "Morning boats",
    script: TRANSCRIPT.replace(/\[[^\]]*\] /g, ""),
    transcript: TRANSCRIPT,
    generationResult: "Scene prompts from the chat.",
    scenes: JSON.stringify(SCENES),
  });
  if (saved.status !== 200) throw new Error(`saving the video answered ${saved.status}`);
  const voice = await backend.form("POST", `${base}/audio`, { file: { filename: "voice.wav", type: "audio/wav", data: silentWav() } });
  if (voice.status !== 201) throw new Error(`uploading the voice answered ${voice.status}`);
  const channelFolder = path.join(channels, name);
  const [videoFolder] = await readdir(channelFolder, { withFileTypes: true }).then((entries) =>
    entries.filter((entry) => entry.isDirectory()).map((entry) => path.join(channelFolder, entry.name)),
  );
  return { base, channels, videoFolder, page: `/channels/${channel.value.id}/videos/${video.value.id}/edit` };
}

// A picture drawn by the page itself, so its bytes are a real PNG or JPEG.
async function picture(page, type, hue) {
  const base64 = await page.evaluate(
    async ([type, hue]) => {
      const canvas = document.createElement("canvas");
      canvas.width = 320;
      canvas.height = 240;
      const context = canvas.getContext("2d");
      const gradient = context.createLinearGradient(0, 0, 320, 240);
      gradient.addColorStop(0, `hsl(${hue} 70% 60%)`);
      gradient.addColorStop(1, `hsl(${hue + 50} 70% 30%)`);
      context.fillStyle = gradient;
      context.fillRect(0, 0, 320, 240);
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, type));
      const bytes = new Uint8Array(await blob.arrayBuffer());
      let binary = "";
      for (const byte of bytes) binary += String.fromCharCode(byte);
      return window.btoa(binary);
    },
    [type, hue],
  );
  return Buffer.from(base64, "base64");
}

const file = (name, mimeType, buffer) => ({ name, mimeType, buffer });

// As the window host hands a desktop drop to the page (src/host/page_script.js): the events at
// the drop point, carrying the files, and never a dragleave.
async function dropAsHost(page, target, files, stages = ["dragenter", "dragover", "drop"]) {
  await target.scrollIntoViewIfNeeded();
  const box = await target.boundingBox();
  const point = [box.x + box.width / 2, box.y + box.height / 2];
  const sent = files.map((f) => ({ name: f.name, type: f.mimeType, data: f.buffer.toString("base64") }));
  await page.evaluate(
    ([[x, y], files, stages]) => {
      const transfer = new window.DataTransfer();
      for (const f of files) {
        transfer.items.add(new window.File([Uint8Array.from(window.atob(f.data), (c) => c.charCodeAt(0))], f.name, { type: f.type }));
      }
      const at = document.elementFromPoint(x, y) ?? document.body;
      for (const type of stages) {
        const event = new window.DragEvent(type, { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y });
        Object.defineProperty(event, "dataTransfer", { value: transfer });
        at.dispatchEvent(event);
      }
    },
    [point, sent, stages],
  );
}

const imagesOf = async (backend, base) => (await backend.json("GET", `${base}/images`)).value;
const scenesOf = async (backend, base) => (await backend.json("GET", `${base}/scenes`)).value.scenes;
// The page's changes to one video, by the ending of their address.
const posts = (apiLog, made, ending) =>
  apiLog.filter((entry) => entry.method !== "GET" && entry.uri.startsWith(made.base + "/") && entry.uri.split("?")[0].endsWith(ending));

async function shoot(page, origin, made, tab, name, shots) {
  for (const [lang, theme] of [
    ["en", "light"],
    ["en", "dark"],
    ["uk", "light"],
  ]) {
    await openApp(page, origin, { lang, theme, at: `${made.page}?tab=${tab}` });
    await page.locator(`#panel-${tab} img`).first().waitFor();
    // A full-page picture shows the lazy pictures below the fold too.
    await page.evaluate((tab) => document.querySelectorAll(`#panel-${tab} img`).forEach((img) => (img.loading = "eager")), tab);
    await page.waitForFunction((tab) => [...document.querySelectorAll(`#panel-${tab} img`)].every((img) => img.complete), tab);
    await page.screenshot({ path: path.join(shots, `${name}-${lang}-${theme}.png`), fullPage: true });
  }
}

export const flows = [
  [
    "the gallery uploads a batch: its own checks refuse before any request, the backend's refusals are listed",
    async (page, { origin, assert, backend, apiLog, shots }) => {
      await acceptAgreement(backend);
      const made = await videoWithScenes(backend);
      await openApp(page, origin, { at: `${made.page}?tab=images` });
      const panel = page.locator("#panel-images");
      await panel.getByRole("button", { name: "Upload images" }).waitFor();
      const jpeg = await picture(page, "image/jpeg", 200);
      const png = await picture(page, "image/png", 20);
      await panel.locator('input[type="file"]').setInputFiles([
        file("00-00.png", "image/png", png),
        file("00-07.png", "image/png", jpeg),
        file("nomatch.png", "image/png", png),
        file("notes.txt", "text/plain", Buffer.from("just notes")),
        file("fake.png", "image/png", Buffer.from("not a picture at all")),
      ]);
      await panel.getByText("Images added to scenes: 2. Not added: 3.").waitFor();
      const refusals = await panel.getByRole("alert").locator("li").allTextContents();
      assert.deepEqual(refusals, [
        "“nomatch.png”: the name doesn't match any scene (use the scene's start timestamp, e.g. “00-07.png”, or the scene number, e.g. “3.png”).",
        "“notes.txt”: unsupported extension. Allowed: PNG, JPEG, WebP or GIF.",
        "“fake.png”: the file contents do not match an image format.",
      ]);
      assert.equal(posts(apiLog, made, "/images").length, 3);
      await panel.getByRole("button", { name: "How to name images so they land in the right scene" }).click();
      await panel.getByText("Or use the scene number", { exact: false }).waitFor();
      await page.screenshot({ path: path.join(shots, "images-step-refusals-en-light.png"), fullPage: true });
      const stored = await imagesOf(backend, made.base);
      assert.deepEqual(stored.map((image) => [image.name, image.type, image.width, image.height]).sort(), [
        ["00-00", "image/png", 320, 240],
        ["00-07", "image/jpeg", 320, 240],
      ]);
      await panel.getByRole("heading", { name: "All images (2)" }).waitFor();
      await page.getByRole("tab", { name: /Images/ }).getByLabel("images: 2").waitFor();
      // The pictures load from their api: addresses for cross-origin use.
      await page.waitForFunction(() =>
        [...document.querySelectorAll("#panel-images img")].every((img) => img.crossOrigin === "anonymous" && img.naturalWidth === 320),
      );
    },
  ],
  [
    "a desktop drop as the host delivers it: the look shows, ends at the drop, and the files are tried",
    async (page, { origin, assert, backend, apiLog }) => {
      const made = await videoWithScenes(backend);
      await openApp(page, origin, { at: `${made.page}?tab=images` });
      const zone = page.locator("#panel-images").getByRole("button", { name: "Upload images" });
      await zone.waitFor();
      const text = file("readme.txt", "text/plain", Buffer.from("hello"));
      await dropAsHost(page, zone, [text], ["dragenter", "dragover"]);
      await zone.getByText("File type not supported").waitFor();
      await dropAsHost(page, zone, [text], ["drop"]);
      await zone.getByText("Drop images here").waitFor();
      await page.getByText("“readme.txt”: unsupported extension. Allowed: PNG, JPEG, WebP or GIF.").waitFor();
      assert.equal(posts(apiLog, made, "/images").length, 0);

      const pictures = [file("00-12.png", "image/png", await picture(page, "image/png", 120)), file("2.webp", "image/webp", await picture(page, "image/webp", 300))];
      await dropAsHost(page, zone, pictures, ["dragenter", "dragover"]);
      await zone.getByText("Release to upload").waitFor();
      await dropAsHost(page, zone, pictures, ["drop"]);
      await page.getByText("Images added to scenes: 2.", { exact: true }).waitFor();
      assert.deepEqual((await imagesOf(backend, made.base)).map((image) => image.name).sort(), ["00-12", "2"]);
    },
  ],
  [
    "the gallery searches by name and deletes a picture after a question",
    async (page, { origin, assert, backend, shots }) => {
      const made = await videoWithScenes(backend);
      for (const [name, hue] of [["00-00", 20], ["00-07", 200], ["00-12", 120], ["2", 300]]) {
        await openApp(page, origin, { at: "/" });
        const data = await picture(page, "image/png", hue);
        const sent = await backend.form("POST", `${made.base}/images`, { file: { filename: `${name}.png`, type: "image/png", data } });
        assert.equal(sent.status, 201);
      }
      await shoot(page, origin, made, "images", "images-step", shots);
      await openApp(page, origin, { at: `${made.page}?tab=images` });
      const panel = page.locator("#panel-images");
      const search = panel.getByRole("searchbox", { name: "Search images" });
      await search.fill("0-0");
      await until("the search", async () => (await panel.locator("img").count()) === 2);
      assert.deepEqual(await panel.locator("img").evaluateAll((imgs) => imgs.map((img) => img.alt)), ["00-00", "00-07"]);
      await search.press("Enter");
      await search.fill("");
      assert.deepEqual(await panel.locator("img").evaluateAll((imgs) => imgs.map((img) => img.alt)), ["00-00", "00-07", "00-12", "2"]);

      await panel.getByRole("button", { name: "Delete 00-07" }).click();
      await page.getByRole("dialog", { name: "Delete “00-07”?" }).getByRole("button", { name: "Cancel" }).click();
      assert.equal((await imagesOf(backend, made.base)).length, 4);
      await panel.getByRole("button", { name: "Delete 00-07" }).click();
      await page.getByRole("dialog", { name: "Delete “00-07”?" }).getByRole("button", { name: "OK" }).click();
      await panel.getByRole("heading", { name: "All images (3)" }).waitFor();
      assert.deepEqual((await imagesOf(backend, made.base)).map((image) => image.name).sort(), ["00-00", "00-12", "2"]);
    },
  ],
  [
    "scene prompts save themselves after a pause and at once on leaving; a failed save goes again with the next edit",
    async (page, { origin, assert, backend, apiLog }) => {
      const made = await videoWithScenes(backend);
      await openApp(page, origin, { at: `${made.page}?tab=scenes` });
      const panel = page.locator("#panel-scenes");
      await panel.getByText("Scene 3", { exact: true }).waitFor();
      const prompts = panel.getByRole("textbox", { name: "Image prompt", exact: true });
      await prompts.nth(0).fill("A calm sea at dawn");
      await until("the pause's save", async () => (await scenesOf(backend, made.base))[0].imagePrompt === "A calm sea at dawn");

      // The channels folder goes missing: the save fails with the backend's message.
      const away = made.channels + "-away";
      await rename(made.channels, away);
      await prompts.nth(1).fill("A red boat");
      await panel.getByRole("alert").getByText(/Channels folder not found/).waitFor();
      await rename(away, made.channels);
      await panel.getByRole("textbox", { name: "Image animation prompt" }).nth(2).fill("Gulls circle");
      await until("the second save", async () => {
        const scenes = await scenesOf(backend, made.base);
        return scenes[1].imagePrompt === "A red boat" && scenes[2].imageAnimationPrompt === "Gulls circle";
      });
      const last = posts(apiLog, made, "/scenes/prompts").at(-1);
      assert.deepEqual(Object.keys(JSON.parse(last.body).prompts).sort(), ["00-07", "00-12"]);
      await until("the error to clear", async () => (await panel.getByRole("alert").count()) === 0);

      await prompts.nth(2).fill("Gulls over the wake");
      await page.getByRole("link", { name: /Videos of/ }).click();
      await page.waitForURL(/\/videos$/);
      await until("the save on leaving", async () => (await scenesOf(backend, made.base))[2].imagePrompt === "Gulls over the wake");
    },
  ],
  [
    "an upload into one scene is renamed to the scene key; a refused file keeps the popup open",
    async (page, { origin, assert, backend, apiLog, shots }) => {
      const made = await videoWithScenes(backend);
      await openApp(page, origin, { at: `${made.page}?tab=scenes`, theme: "dark" });
      const panel = page.locator("#panel-scenes");
      await panel.getByRole("button", { name: "Upload an image to scene 2" }).click();
      const popup = page.getByRole("dialog", { name: "Upload an image to scene 2" });
      await popup.getByText("The file is saved as “00-07”", { exact: false }).waitFor();
      await popup.locator('input[type="file"]').setInputFiles([file("notes.png", "image/png", Buffer.from("plain words"))]);
      await popup.getByText("“notes.png”: the file contents do not match an image format.").waitFor();
      await page.screenshot({ path: path.join(shots, "scenes-upload-popup-en-dark.png") });
      await popup.locator('input[type="file"]').setInputFiles([file("photo.JPG", "image/jpeg", await picture(page, "image/jpeg", 200))]);
      await popup.waitFor({ state: "detached" });
      const sent = posts(apiLog, made, "/images");
      assert.equal(sent.length, 1);
      assert.match(sent[0].body, /filename="00-07\.jpg"/);
      await panel.getByRole("img", { name: "00-07" }).waitFor();
      const scenes = await scenesOf(backend, made.base);
      assert.deepEqual(scenes[1].images, ["00-07.jpg"]);
      await page.getByRole("tab", { name: /Images/ }).getByLabel("images: 1").waitFor();

      // A drop of two files into the popup sends nothing.
      await panel.getByRole("button", { name: "Upload an image to scene 3" }).click();
      const second = page.getByRole("dialog", { name: "Upload an image to scene 3" });
      const two = [file("a.png", "image/png", await picture(page, "image/png", 10)), file("b.png", "image/png", await picture(page, "image/png", 40))];
      await dropAsHost(page, second.getByRole("button", { name: "Choose or drop a file" }), two);
      await second.getByText("Drop just one file.").waitFor();
      assert.equal(posts(apiLog, made, "/images").length, 1);
      await page.keyboard.press("Escape");
      await second.waitFor({ state: "detached" });
    },
  ],
  [
    "a picture downloads through the host's save dialog; a cancelled dialog sends nothing; a failed copy says so",
    async (page, { origin, assert, backend, apiLog, host }) => {
      const made = await videoWithScenes(backend);
      await openApp(page, origin, { at: "/" });
      const data = await picture(page, "image/jpeg", 200);
      const sent = await backend.form("POST", `${made.base}/images`, { file: { filename: "00-07.jpg", type: "image/jpeg", data } });
      await openApp(page, origin, { at: `${made.page}?tab=scenes` });
      const download = page.locator("#panel-scenes").getByRole("button", { name: "Download 00-07" });

      host.answer("chooseSavePath", null);
      await download.click();
      await until("the dialog", async () => host.calls.length === 1);
      assert.deepEqual(host.calls[0], {
        operation: "chooseSavePath",
        args: { defaultPath: "00-07.jpg", filters: [{ name: "image/jpeg", extensions: ["jpg"] }] },
      });
      await until("the button back", () => download.isEnabled());
      assert.equal(posts(apiLog, made, "/save").length, 0);

      const exports = path.join(backend.home, "exports");
      await mkdir(exports);
      const target = path.join(exports, "boat.jpg");
      host.answer("chooseSavePath", target);
      await download.click();
      await until("the copy", async () => (await readFile(target).catch(() => null))?.equals(data));
      assert.equal(posts(apiLog, made, "/save")[0].uri, `${made.base}/images/${sent.value.id}/save`);

      host.answer("chooseSavePath", path.join(exports, "missing", "boat.jpg"));
      await download.click();
      await page.locator("#panel-scenes").getByText("Internal application error.").waitFor();
    },
  ],
  [
    "clips play from blob: addresses fetched on first play; a picture's delete names its clips; a clip deletes alone",
    async (page, { origin, assert, backend, apiLog, shots }) => {
      const made = await videoWithScenes(backend);
      const clips = path.join(made.videoFolder, "video");
      await mkdir(clips, { recursive: true });
      for (const name of ["00-07_1.mp4", "00-07_2.mp4", "00-12.webm"]) await writeFile(path.join(clips, name), Buffer.alloc(2048));
      await openApp(page, origin, { at: "/" });
      for (const [name, hue] of [["00-00", 20], ["00-07", 200], ["00-12", 120]]) {
        const data = await picture(page, "image/png", hue);
        await backend.form("POST", `${made.base}/images`, { file: { filename: `${name}.png`, type: "image/png", data } });
      }
      await backend.json("PUT", `${made.base}/scenes/prompts`, {
        prompts: {
          "00-00": { imagePrompt: "A calm sea at dawn, soft light", imageAnimationPrompt: "Slow pan right", videoPrompt: "" },
          "00-07": { imagePrompt: "A red boat leaving the harbour", imageAnimationPrompt: "", videoPrompt: "" },
        },
      });
      apiLog.length = 0;
      await openApp(page, origin, { at: `${made.page}?tab=scenes` });
      const panel = page.locator("#panel-scenes");
      await panel.getByText("00-07_2", { exact: true }).waitFor();
      const clipReads = () => apiLog.filter((entry) => entry.uri.startsWith(`${made.base}/videos/`) && entry.uri.includes("/file"));
      assert.equal(clipReads().length, 0);
      await panel.getByRole("button", { name: "00-07_1", exact: true }).click();
      await until("the clip's blob", () =>
        panel.locator("video").first().evaluate((video) => video.src.startsWith("blob:")).catch(() => false),
      );
      assert.equal(clipReads().length, 1);

      await panel.getByRole("button", { name: "Image prompts" }).click();
      const dialog = page.getByRole("dialog", { name: "Image prompts" });
      assert.equal(
        await dialog.getByRole("textbox").inputValue(),
        "A calm sea at dawn, soft light\n\nA red boat leaving the harbour",
      );
      await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin });
      await dialog.getByRole("button", { name: "Copy" }).click();
      await dialog.getByRole("button", { name: "Copied" }).waitFor();
      assert.equal(await page.evaluate(() => window.navigator.clipboard.readText()), "A calm sea at dawn, soft light\n\nA red boat leaving the harbour");
      await dialog.getByRole("button", { name: "Close" }).click();

      await shoot(page, origin, made, "scenes", "scenes-step", shots);
      await openApp(page, origin, { at: `${made.page}?tab=scenes` });
      await panel.getByRole("button", { name: "Delete 00-07" }).click();
      const question = page.getByRole("dialog", { name: /^Delete “00-07”\?/ });
      await question.getByText("Delete “00-07”? The videos made from this image will be deleted too: 00-07_1, 00-07_2.").waitFor();
      await question.getByRole("button", { name: "OK" }).click();
      await panel.getByText("No images for this sentence.").waitFor();
      const scenes = await scenesOf(backend, made.base);
      assert.deepEqual([scenes[1].images, scenes[1].videos, scenes[2].videos], [[], [], ["00-12.webm"]]);
      assert.deepEqual(await readdir(clips), ["00-12.webm"]);

      await panel.getByRole("button", { name: "Delete “00-12”" }).click();
      await page.getByRole("dialog", { name: "Delete “00-12”?" }).getByRole("button", { name: "OK" }).click();
      await panel.getByText("No video for this scene yet.").nth(2).waitFor();
      assert.deepEqual(await readdir(clips), []);
    },
  ],
];
