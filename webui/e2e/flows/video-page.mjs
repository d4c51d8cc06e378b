// The video page: its steps and locks, the one save with its questions and refusals, the title,
// script and generation steps, and the leave guard. Channels and videos are made through the API.
import { mkdir, readFile } from "node:fs/promises";
import path from "node:path";
import { png, silentWav } from "../fixtures.mjs";
import { acceptAgreement, openApp, until } from "../helpers.mjs";

const onePixelPng = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==",
  "base64",
);

async function uploadFile(backend, uri, name, type, bytes) {
  const boundary = "----MorvaneE2eFileBoundary";
  const head = `--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="${name}"\r\nContent-Type: ${type}\r\n\r\n`;
  const body = Buffer.concat([Buffer.from(head), bytes, Buffer.from(`\r\n--${boundary}--\r\n`)]);
  const answer = await backend.request({
    method: "POST",
    uri,
    headers: [["Content-Type", `multipart/form-data; boundary=${boundary}`]],
    body,
  });
  if (answer.status !== 201) throw new Error(`uploading ${name} answered ${answer.status}: ${answer.body}`);
}

let made = 0;

// A fresh channel with one video, its texts set through the API; `audio` adds one original track
// (of that many samples at 16 kHz when it is a number).
async function makeVideo(backend, { fields = {}, audio = false, prompts } = {}) {
  const folder = path.join(backend.home, "channels");
  await mkdir(folder, { recursive: true });
  await backend.json("PUT", "/settings", { baseFolder: folder });
  made += 1;
  const channel = (await backend.form("POST", "/channels", { name: `Channel ${made}` })).value;
  const video = (await backend.form("POST", `/channels/${channel.id}/videos`, { title: "First video" })).value;
  const api = `/channels/${channel.id}/videos/${video.id}`;
  if (Object.keys(fields).length) {
    const saved = await backend.form("PATCH", api, { title: video.title, ...fields });
    if (saved.status !== 200) throw new Error(`setting the video up answered ${saved.status}`);
  }
  if (audio) {
    const wav = silentWav(typeof audio === "number" ? audio : undefined);
    await uploadFile(backend, `${api}/audio`, "voice.wav", "audio/wav", wav);
  }
  if (prompts) await backend.json("PUT", `/channels/${channel.id}/settings`, { scenesGenerationPrompts: prompts });
  return { channel, video, api, page: `/channels/${channel.id}/videos/${video.id}/edit` };
}

async function openVideo(page, origin, video, { tab, lang, theme } = {}) {
  await openApp(page, origin, { lang, theme, at: video.page + (tab ? `?tab=${tab}` : "") });
  await page.getByRole("tablist").waitFor();
}

const tab = (page, step) => page.locator(`#tab-${step}`);
const selectedStep = (page) => page.locator('[role="tab"][aria-selected="true"]').getAttribute("id");
const tabParam = (page) => new URL(page.url()).searchParams.get("tab");
const visiblePanel = (page) => page.locator('[role="tabpanel"]:not([hidden])').getAttribute("data-tab");
const question = (page) => page.getByRole("dialog");
const patches = (apiLog, from) => apiLog.slice(from).filter((entry) => entry.method === "PATCH");

// Sets a field's value as a paste would, past the field's own length limit.
async function paste(page, selector, value) {
  await page.locator(selector).evaluate((field, text) => {
    const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), "value").set;
    setter.call(field, text);
    field.dispatchEvent(new window.Event("input", { bubbles: true }));
  }, value);
}

async function save(page) {
  await page.getByRole("button", { name: /^(Save changes|Зберегти зміни)$/ }).click();
}

// A save that was stored, once the page has its data again.
async function saved(page, apiLog, from) {
  await until("the save", () => apiLog.slice(from).some((entry) => entry.method === "PATCH" && entry.status === 200));
  await page.getByText("Changes saved.").waitFor();
  await until("the reload", async () => (await page.locator(".fixed.animate-pulse").count()) === 0);
}

export const flows = [
  [
    "a missing video shows the 404 page",
    async (page, { origin, backend }) => {
      await acceptAgreement(backend);
      const { channel } = await makeVideo(backend);
      await openApp(page, origin, { at: `/channels/${channel.id}/videos/nothing/edit` });
      await page.getByText("Page not found").waitFor();
    },
  ],
  [
    "a tab asks for a step, the first undone step is shown, and the address keeps the tab",
    async (page, { origin, assert, backend, apiLog }) => {
      const video = await makeVideo(backend);
      await openVideo(page, origin, video, { tab: "images" });
      assert.equal(await selectedStep(page), "tab-script");
      assert.equal(await visiblePanel(page), "script");
      assert.equal(tabParam(page), "images");
      assert.equal(await tab(page, "images").getAttribute("aria-disabled"), "true");
      assert.equal(await tab(page, "images").getAttribute("title"), "Complete the “Script” step first");

      // Once the script is typed the images step is still held back by the audio step.
      await page.getByLabel("Video script").fill("One. Two.");
      assert.equal(await selectedStep(page), "tab-audio");
      assert.equal(tabParam(page), "images");
      assert.equal(await tab(page, "generation").getAttribute("title"), "Complete the “Audio” step first");

      // The scenes and editor steps are always open; a locked tab does nothing; nothing reloads.
      const before = apiLog.length;
      await tab(page, "scenes").click();
      assert.equal(tabParam(page), "scenes");
      // The address changes first; the panel follows with the next render.
      await until("the scenes panel", async () => (await visiblePanel(page)) === "scenes");
      await tab(page, "generation").click({ force: true });
      assert.equal(tabParam(page), "scenes");
      await tab(page, "editor").click();
      // The editor's module loads on its first visit; the step shows once it has come.
      await until("the editor panel", async () => (await visiblePanel(page)) === "editor", 60_000).catch(() => {});
      assert.equal(await visiblePanel(page), "editor");
      await tab(page, "title").click();
      assert.equal(tabParam(page), null);
      assert.equal(page.url(), origin + video.page);
      // The editor reads its own file lists when it opens; the page's data is not read again.
      const reloads = apiLog.slice(before).filter((entry) => entry.uri === video.api);
      assert.deepEqual(reloads, [], "a change of step reloads nothing");
      assert.equal(await page.getByLabel("Video script").inputValue(), "One. Two.", "the typing stays");

      await openVideo(page, origin, video, { tab: "nothing" });
      assert.equal(await selectedStep(page), "tab-title");
      assert.equal(await visiblePanel(page), "title");
    },
  ],
  [
    "arrow keys wrap around the steps and pass over locked ones; badges count tracks and pictures",
    async (page, { origin, assert, backend }) => {
      const video = await makeVideo(backend, { fields: { script: "One." }, audio: true });
      await openVideo(page, origin, video);
      assert.equal(await page.getByLabel("audio files: 1").innerText(), "1");
      assert.equal(await page.getByLabel("images: 0").innerText(), "0");
      assert.equal(await tab(page, "title").getAttribute("tabindex"), "0");
      assert.equal(await tab(page, "script").getAttribute("tabindex"), "-1");
      await tab(page, "title").focus();
      for (const [key, step] of [
        ["ArrowLeft", "editor"],
        ["ArrowRight", "title"],
        ["ArrowRight", "script"],
        ["ArrowRight", "audio"],
        // No transcript: generation and images are locked.
        ["ArrowRight", "scenes"],
        ["ArrowLeft", "audio"],
        ["Home", "audio"],
      ]) {
        await page.keyboard.press(key);
        await until(`${key} to land on ${step}`, async () => (await selectedStep(page)) === `tab-${step}`);
        assert.equal(await page.evaluate(() => document.activeElement?.id), `tab-${step}`);
      }
    },
  ],
  [
    "a video whose only audio is the joined track never has the audio step done",
    async (page, { origin, assert, backend }) => {
      const video = await makeVideo(backend, { fields: { script: "One.", transcript: "[00:00] One." } });
      const base = `${video.api}/audio/merged`;
      const upload = `${base}/${(await backend.json("POST", base)).value.id}`;
      await backend.request({ method: "PUT", uri: `${upload}?position=0`, body: silentWav() });
      assert.equal((await backend.json("POST", `${upload}/finish`)).status, 201);
      await openVideo(page, origin, video, { tab: "generation" });
      assert.equal(await selectedStep(page), "tab-audio");
      assert.equal(await page.getByLabel("audio files: 0").innerText(), "0");
    },
  ],
  [
    "the scenes and editor steps are done as the backend answers, asked again on a change of step",
    async (page, { origin, backend }) => {
      const scenes = JSON.stringify([{ number: 1, key: "00-00", start: "00:00", end: null, duration: null, text: "One." }]);
      const video = await makeVideo(backend, { fields: { transcript: "[00:00] One.", scenes } });
      await openVideo(page, origin, video, { tab: "scenes" });
      const isDone = async (step) => /completed/.test(await tab(page, step).innerText());
      await until("the first answers", async () => (await page.locator(".fixed.animate-pulse").count()) === 0);
      if ((await isDone("scenes")) || (await isDone("editor"))) throw new Error("nothing is done yet");

      await uploadFile(backend, `${video.api}/images`, "00-00.png", "image/png", onePixelPng);
      const render = `${video.api}/editor/render`;
      const upload = `${render}/${(await backend.json("POST", render)).value.id}`;
      await backend.request({ method: "PUT", uri: `${upload}?position=0`, body: Buffer.from("not checked here") });
      await backend.json("POST", `${upload}/finish`);
      await tab(page, "editor").click();
      await until("both steps to be done", async () => (await isDone("scenes")) && (await isDone("editor")));
    },
  ],
  [
    "one save sends every named field of all steps in one PATCH and keeps the step; Enter sends nothing",
    async (page, { origin, assert, backend, apiLog }) => {
      const video = await makeVideo(backend, { fields: { script: "One. Two." }, audio: 3 * 16000 });
      await openVideo(page, origin, video, { tab: "audio" });
      await paste(page, 'textarea[name="transcript"]', "[00:00] One. [00:02] Two.");
      // The track's length, read from its header, ends the last scene.
      const scenesField = page.locator('input[name="scenes"]');
      await until("the track's length", async () => JSON.parse(await scenesField.inputValue())[1]?.end === "00:03");
      await tab(page, "title").click();
      const before = apiLog.length;
      await page.getByRole("textbox", { name: "Title" }).fill("Second name");
      await page.getByRole("textbox", { name: "Title" }).press("Enter");
      await tab(page, "script").click();
      assert.deepEqual(patches(apiLog, before), [], "Enter in a field sends nothing");

      await save(page);
      await saved(page, apiLog, before);
      const [patch] = patches(apiLog, before);
      assert.equal(patch.uri, video.api);
      const names = [...patch.body.matchAll(/name="([^"]+)"/g)].map((match) => match[1]);
      assert.deepEqual(names.sort(), ["generationResult", "scenes", "script", "title", "transcript", "uploaded"]);
      assert.equal(tabParam(page), "script");
      const stored = (await backend.json("GET", video.api)).value;
      assert.deepEqual([stored.title, stored.transcript], ["Second name", "[00:00] One. [00:02] Two."]);
      const { scenes } = (await backend.json("GET", `${video.api}/scenes`)).value;
      assert.deepEqual(
        scenes.map((scene) => [scene.number, scene.start, scene.end, scene.duration, scene.text]),
        [
          [1, "00:00", "00:02", 2, "One."],
          [2, "00:02", "00:03", 1, "Two."],
        ],
      );
    },
  ],
  [
    "a blank title on another step switches to the title step and sends nothing",
    async (page, { origin, assert, backend, apiLog }) => {
      const video = await makeVideo(backend);
      await openVideo(page, origin, video);
      await page.getByRole("textbox", { name: "Title" }).fill("");
      await tab(page, "editor").click();
      const before = apiLog.length;
      await save(page);
      await until("the title step", async () => (await selectedStep(page)) === "tab-title");
      assert.equal(tabParam(page), null);
      assert.deepEqual(patches(apiLog, before), []);
    },
  ],
  [
    "a refused field shows under it on its own step; a refusal without a field shows above the panels",
    async (page, { origin, assert, backend }) => {
      const video = await makeVideo(backend, { fields: { script: "One." }, audio: true });
      await openVideo(page, origin, video, { tab: "audio" });
      await paste(page, 'textarea[name="transcript"]', "[00:00] One.");
      await tab(page, "generation").click();
      // Past the field's own limit, as a browser that does not enforce it would send it.
      await page.locator('textarea[name="generationResult"]').evaluate((field) => field.removeAttribute("maxlength"));
      await paste(page, 'textarea[name="generationResult"]', "x".repeat(1_000_001));
      await tab(page, "title").click();
      await save(page);
      await until("the generation step", async () => (await selectedStep(page)) === "tab-generation");
      const message = page.locator("#panel-generation .text-error-500");
      assert.match(await message.innerText(), /1[\s,.\u00a0]?000[\s,.\u00a0]?000/);
      assert.equal(await page.locator('textarea[name="generationResult"]').evaluate((field) => field.value.length), 1_000_001);
      const stored = (await backend.json("GET", video.api)).value;
      assert.deepEqual([stored.transcript, stored.generationResult], ["", ""], "nothing is stored");

      // More than 5,000 sentences: the backend refuses the whole scene list.
      await paste(page, 'textarea[name="generationResult"]', "");
      const many = Array.from({ length: 5001 }, (_, i) => `Go ${i}.`).join(" ");
      await paste(page, 'textarea[name="transcript"]', many);
      await save(page);
      const alert = page.locator("form > [role=alert]");
      await alert.waitFor();
      assert.ok((await alert.innerText()).length > 0);
      assert.equal(await selectedStep(page), "tab-generation", "a refusal without a field stays on the step");
      assert.equal((await backend.json("GET", video.api)).value.transcript, "");
    },
  ],
  [
    "a chosen thumbnail lands in the video's folder; one that is no picture is refused at its field, the typing kept; removing it deletes it",
    async (page, { origin, assert, backend, apiLog }) => {
      const video = await makeVideo(backend, { fields: { script: "One." } });
      const stored = path.join(backend.home, "channels", video.channel.name, "1. First video", "thumbnail.png");
      await openVideo(page, origin, video);
      const thumbnail = page.locator('input[name="thumbnail"]');
      const cover = png({ rgb: [18, 183, 106] });
      await thumbnail.setInputFiles({ name: "a/b 🎬.png", mimeType: "image/png", buffer: cover });
      let before = apiLog.length;
      await save(page);
      await saved(page, apiLog, before);
      assert.deepEqual(await readFile(stored), cover);

      await page.getByRole("textbox", { name: "Title" }).fill("Typed title");
      await tab(page, "script").click();
      await page.getByLabel("Video script").fill("Typed script.");
      await tab(page, "title").click();
      await thumbnail.setInputFiles({ name: "page.png", mimeType: "image/png", buffer: Buffer.from("<!doctype html>") });
      await tab(page, "script").click();
      await save(page);
      await page.locator("#panel-title").getByText("Only PNG, JPEG, WebP and GIF are supported.").waitFor();
      assert.equal(await selectedStep(page), "tab-title", "the refusal shows on the thumbnail's step");
      assert.equal(await page.getByRole("textbox", { name: "Title" }).inputValue(), "Typed title");
      assert.equal(await page.getByLabel("Video script", { exact: true }).inputValue(), "Typed script.");
      assert.deepEqual(await readFile(stored), cover, "nothing was stored");
      assert.equal((await backend.json("GET", video.api)).value.title, "First video");

      await page.getByRole("button", { name: "Remove image" }).click();
      before = apiLog.length;
      await save(page);
      await saved(page, apiLog, before);
      await assert.rejects(readFile(stored), { code: "ENOENT" });
      assert.equal((await backend.json("GET", video.api)).value.title, "Typed title");
    },
  ],
  [
    "a script pasted past its limit says at the field that it was cut; the save stores what the field holds",
    async (page, { origin, assert, backend, apiLog }) => {
      await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin });
      const video = await makeVideo(backend);
      await openVideo(page, origin, video, { tab: "script" });
      const field = page.getByLabel("Video script", { exact: true });
      await page.evaluate((text) => window.navigator.clipboard.writeText(text), "Line one.\r\n" + "x".repeat(60_000));
      await field.focus();
      await page.keyboard.press("Control+V");
      const note = page.getByText("Video script: the text is too long (maximum 50,000 characters).");
      await note.waitFor();
      assert.equal((await field.inputValue()).length, 50_000);
      const before = apiLog.length;
      await save(page);
      await saved(page, apiLog, before);
      assert.equal((await backend.json("GET", video.api)).value.script, (await field.inputValue()).trim());
      // The note stays after the save, until the field is edited.
      assert.equal(await note.count(), 1);
      await field.press("End");
      await field.press("Backspace");
      await note.waitFor({ state: "detached" });
      await page.evaluate(() => window.navigator.clipboard.writeText("Short."));
      await field.press("Control+A");
      await page.keyboard.press("Control+V");
      await until("the short paste", async () => (await field.inputValue()) === "Short.");
      assert.equal(await note.count(), 0, "a paste that fits says nothing");
    },
  ],
  [
    "a save that cannot reach the backend keeps the page and the typing",
    async (page, { origin, assert, backend, apiLog }) => {
      const video = await makeVideo(backend);
      await openVideo(page, origin, video);
      await page.route("http://api.test/**", (route) =>
        route.request().method() === "PATCH" ? route.abort("failed") : route.fallback(),
      );
      try {
        await page.getByRole("textbox", { name: "Title" }).fill("Typed title");
        await save(page);
        await page.getByText("Application error. Please try again.").waitFor();
        assert.equal(await page.getByRole("textbox", { name: "Title" }).inputValue(), "Typed title");
        assert.ok(await page.getByRole("tablist").isVisible());
      } finally {
        await page.unroute("http://api.test/**");
      }
      const before = apiLog.length;
      await save(page);
      await saved(page, apiLog, before);
      assert.equal((await backend.json("GET", video.api)).value.title, "Typed title");
    },
  ],
  [
    "a changed stored transcript asks before the save; CRLF and trailing blanks do not",
    async (page, { origin, assert, backend, apiLog }) => {
      const video = await makeVideo(backend, {
        fields: { script: "One. Two.", transcript: "[00:00] One.\r\n[00:02] Two." },
        audio: true,
      });
      await openVideo(page, origin, video, { tab: "audio" });
      const transcript = 'textarea[name="transcript"]';
      await paste(page, transcript, "[00:00] One.\n[00:02] Two.  \n\n");
      let before = apiLog.length;
      await save(page);
      await saved(page, apiLog, before);

      await paste(page, transcript, "[00:00] One.\n[00:03] Two.");
      before = apiLog.length;
      await save(page);
      await question(page).getByText(/The transcription has changed/).waitFor();
      await question(page).getByRole("button", { name: "Cancel" }).click();
      await question(page).waitFor({ state: "detached" });
      assert.deepEqual(patches(apiLog, before), [], "Cancel sends nothing");

      await save(page);
      await question(page).getByRole("button", { name: "OK" }).click();
      await saved(page, apiLog, before);
      const stored = (await backend.json("GET", video.api)).value;
      assert.equal(stored.transcript, "[00:00] One.\n[00:03] Two.");
      const { scenes } = (await backend.json("GET", `${video.api}/scenes`)).value;
      assert.deepEqual(
        scenes.map((scene) => [scene.key, scene.start, scene.text]),
        [
          ["00-00", "00:00", "One."],
          ["00-03", "00:03", "Two."],
        ],
      );
      // Saved: a second save asks nothing.
      before = apiLog.length;
      await save(page);
      await until("the second save", async () => patches(apiLog, before).length === 1);
      assert.equal(await question(page).count(), 0);
    },
  ],
  [
    "the uploaded box sends 1 and 0 and shows the stored date only",
    async (page, { origin, assert, backend, apiLog }) => {
      const video = await makeVideo(backend);
      await openVideo(page, origin, video);
      const box = page.getByRole("checkbox", { name: /Uploaded to YouTube/ });
      await box.check();
      assert.equal(await page.getByText(/^· /).count(), 0, "no date before the save");
      const before = apiLog.length;
      await save(page);
      await saved(page, apiLog, before);
      const stored = (await backend.json("GET", video.api)).value;
      assert.equal(stored.uploaded, true);
      const date = new Intl.DateTimeFormat("en-GB", { day: "2-digit", month: "2-digit", year: "numeric" }).format(
        new Date(stored.uploadedAt),
      );
      await page.getByText(`· ${date}`).waitFor();
      await box.uncheck();
      assert.equal(await page.getByText(`· ${date}`).count(), 0);
      await box.check();
      await page.getByText(`· ${date}`).waitFor();
      await box.uncheck();
      await save(page);
      await until("the mark to go", async () => (await backend.json("GET", video.api)).value.uploaded === false);
      assert.equal((await backend.json("GET", video.api)).value.uploadedAt, null);
    },
  ],
  [
    "leaving with unsaved changes asks first; Cancel stays, OK leaves; saved changes leave at once",
    async (page, { origin, assert, backend, apiLog }) => {
      const video = await makeVideo(backend);
      await openVideo(page, origin, video, { tab: "script" });
      const back = page.getByRole("link", { name: /Videos of/ });
      await page.getByLabel("Video script").fill("Typed but not saved.");
      await back.click();
      await question(page).getByText("You have unsaved changes. Leave the page anyway?").waitFor();
      await question(page).getByRole("button", { name: "Cancel" }).click();
      await question(page).waitFor({ state: "detached" });
      assert.equal(new URL(page.url()).pathname, video.page);
      assert.equal(await page.getByLabel("Video script").inputValue(), "Typed but not saved.");

      await back.click();
      await question(page).getByRole("button", { name: "OK" }).click();
      await until("the video list", () => new URL(page.url()).pathname === `/channels/${video.channel.id}/videos`);

      // The uploaded box counts; once saved, nothing asks.
      await openVideo(page, origin, video);
      await page.getByRole("checkbox", { name: /Uploaded to YouTube/ }).check();
      const before = apiLog.length;
      await save(page);
      await saved(page, apiLog, before);
      // A chosen picture counts too.
      await page.locator('input[name="thumbnail"]').setInputFiles({ name: "cover.png", mimeType: "image/png", buffer: onePixelPng });
      await page.getByRole("link", { name: /Videos of/ }).click();
      await question(page).getByRole("button", { name: "Cancel" }).click();
      await page.getByRole("button", { name: "Remove image" }).click();
      await page.getByRole("link", { name: /Videos of/ }).click();
      await question(page).getByRole("button", { name: "Cancel" }).click();
      const again = apiLog.length;
      await save(page);
      await saved(page, apiLog, again);
      assert.equal((await backend.json("GET", video.api)).value.thumbnailUrl, null);
      await page.getByRole("link", { name: /Videos of/ }).click();
      await until("the video list", () => new URL(page.url()).pathname === `/channels/${video.channel.id}/videos`);
      assert.equal(await question(page).count(), 0);
    },
  ],
  [
    "the generation step combines each prompt with the script and copies it",
    async (page, { origin, assert, backend }) => {
      await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin });
      const bare = await makeVideo(backend, { fields: { script: "One." }, audio: true });
      await openVideo(page, origin, bare, { tab: "scenes" });
      await tab(page, "generation").waitFor();
      // Without a transcript the generation step is locked; the bare channel's info shows anyway.
      assert.equal(await page.locator("#panel-generation").getByText(/has no “Scenes Generation Prompt”/).count(), 1);
      const link = page.locator("#panel-generation a", { hasText: "Add them in the channel settings" });
      assert.equal(await link.getAttribute("href"), `/channels/${bare.channel.id}/settings`);

      const video = await makeVideo(backend, {
        fields: { script: "  Hello there.\n", transcript: "[00:00] Hello there." },
        audio: true,
        prompts: [
          { id: "", name: "Pictures", prompt: "Describe a picture for each scene." },
          { id: "", name: "Motion", prompt: "Describe the motion." },
        ],
      });
      await openVideo(page, origin, video, { tab: "generation" });
      await page.getByRole("button", { name: "Pictures" }).click();
      const box = page.locator('#panel-generation textarea[aria-label="Prompt combined with the script"]').first();
      assert.equal(await box.inputValue(), "Describe a picture for each scene.\n\nHello there.");
      const copy = page.locator("#panel-generation").getByRole("button", { name: "Copy" }).first();
      await copy.click();
      await page.locator("#panel-generation").getByRole("button", { name: "Copied" }).waitFor();
      assert.equal(await page.evaluate(() => window.navigator.clipboard.readText()), await box.inputValue());
      await page.locator("#panel-generation").getByRole("button", { name: "Copy" }).first().waitFor();

      // The combined text follows the typed script.
      await tab(page, "script").click();
      await page.getByLabel("Video script").fill("");
      await tab(page, "scenes").click();
      assert.equal(await box.inputValue(), "Describe a picture for each scene.");
    },
  ],
  [
    "screenshots of the title, script and generation steps in both themes and languages",
    async (page, { origin, shots, backend }) => {
      await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin });
      const video = await makeVideo(backend, {
        fields: {
          script: "The first sentence of the script. Then a second one.\n\n# A heading\nAnd one more.",
          transcript: "[00:00] The first sentence of the script. [00:03] Then a second one.",
          generationResult: "1. A wide view of the valley at dawn.",
        },
        audio: true,
        prompts: [{ id: "", name: "Scenes Generation Prompt", prompt: "Write an image prompt for each scene." }],
      });
      for (const lang of ["en", "uk"]) {
        for (const theme of ["light", "dark"]) {
          for (const step of ["title", "script", "generation"]) {
            await openVideo(page, origin, video, { tab: step, lang, theme });
            if (step === "generation") await page.locator("#panel-generation section button").first().click();
            await page.screenshot({ path: path.join(shots, `video-${step}-${lang}-${theme}.png`), fullPage: true, animations: "disabled" });
          }
          // The script step after a paste its limit cut.
          await openVideo(page, origin, video, { tab: "script", lang, theme });
          await page.evaluate((text) => window.navigator.clipboard.writeText(text), "x".repeat(50_000));
          await page.locator('textarea[name="script"]').press("Control+End");
          await page.keyboard.press("Control+V");
          await page.locator("#panel-script .text-error-500").waitFor();
          await page.screenshot({ path: path.join(shots, `video-script-cut-${lang}-${theme}.png`), fullPage: true, animations: "disabled" });
        }
      }
    },
  ],
];
