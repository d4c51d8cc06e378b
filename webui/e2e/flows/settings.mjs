// The settings page: the channels folder through the host's dialog, the transcription choices,
// the ElevenLabs keys, the fixed image-generation section and the legal texts.
import { mkdir, symlink } from "node:fs/promises";
import path from "node:path";
import { acceptAgreement, openApp, until } from "../helpers.mjs";

async function openSettings(page, origin, options = {}) {
  await openApp(page, origin, { at: "/settings", ...options });
  await page.getByRole("button", { name: options.lang === "uk" ? "Зберегти" : "Save" }).waitFor();
}

// The message under a field: the element its aria-describedby names.
function messageOf(field) {
  return field.evaluate((node) => document.getElementById(node.getAttribute("aria-describedby") ?? "")?.textContent ?? null);
}

function keySection(page) {
  return page.locator("section", { has: page.getByRole("heading", { name: "ElevenLabs" }) });
}

// A save that stores is waited for by its own answer: the status of the save before it can still
// show when the button is pressed, and on a busy machine for a while after.
async function save(page, expected = "saved") {
  const answered =
    expected === "saved" &&
    page.waitForResponse((response) => response.request().method() === "PUT" && new URL(response.url()).pathname === "/settings");
  await page.getByRole("button", { name: "Save" }).click();
  if (!answered) return;
  await answered;
  await page.getByRole("status").filter({ hasText: "Settings saved." }).waitFor();
}

function lastSettingsPut(apiLog) {
  const put = apiLog.filter((entry) => entry.method === "PUT" && entry.uri === "/settings").at(-1);
  return put && JSON.parse(put.body);
}

async function stored(backend) {
  const { value } = await backend.json("GET", "/settings");
  return value;
}

let chosen;

export const flows = [
  [
    "the missing-folder notice; Choose… fills the field with the host's answer, Save stores it",
    async (page, { origin, assert, backend, host, apiLog }) => {
      await acceptAgreement(backend);
      chosen = path.join(backend.home, "My channels");
      await mkdir(chosen);
      host.answer("chooseFolder", chosen);
      await openSettings(page, origin, { at: "/settings?missing=1" });
      assert.ok(await page.getByRole("status").filter({ hasText: "To get started, choose the folder with your channels." }).isVisible());

      const folder = page.getByLabel("Channels folder");
      await page.getByRole("button", { name: "Choose…" }).click();
      await until("the chosen folder in the field", async () => (await folder.inputValue()) === chosen);
      assert.deepEqual(host.calls, [{ operation: "chooseFolder", args: { title: "Channels folder" } }]);
      assert.equal((await stored(backend)).baseFolder, "", "only Save stores the choice");

      await save(page);
      assert.equal(await page.getByText("To get started, choose the folder with your channels.").count(), 0);
      assert.equal(new URL(page.url()).search, "?missing=1");
      const sent = lastSettingsPut(apiLog);
      assert.deepEqual(Object.keys(sent), ["baseFolder", "whisperModel", "whisperLanguage", "elevenLabsKeys"]);
      assert.deepEqual(sent, { baseFolder: chosen, whisperModel: "large-v3", whisperLanguage: "", elevenLabsKeys: [] });
      assert.equal((await stored(backend)).baseFolder, chosen);
      assert.equal(await folder.inputValue(), chosen, "the field keeps its text after a save");
    },
  ],
  [
    "a cancelled dialog changes nothing; the dialog starts at the field's text",
    async (page, { origin, assert, host }) => {
      host.answer("chooseFolder", null);
      await openSettings(page, origin);
      const folder = page.getByLabel("Channels folder");
      await folder.fill(chosen + "/typed");
      await page.getByRole("button", { name: "Choose…" }).click();
      await until("the dialog call", () => host.calls.length);
      await page.waitForTimeout(100);
      assert.deepEqual(host.calls, [{ operation: "chooseFolder", args: { title: "Channels folder", defaultPath: chosen + "/typed" } }]);
      assert.equal(await folder.inputValue(), chosen + "/typed");
    },
  ],
  [
    "refusals show under their fields, store nothing and keep what was entered",
    async (page, { origin, assert, backend, shots }) => {
      const dangling = path.join(backend.home, "link to nowhere");
      await symlink(path.join(backend.home, "nowhere"), dangling);
      const before = await stored(backend);
      const folderCases = [
        ["a folder that does not exist", path.join(backend.home, "nowhere")],
        ["a symbolic link to nothing", dangling],
      ];
      for (const [what, typed] of folderCases) {
        await openSettings(page, origin);
        const folder = page.getByLabel("Channels folder");
        await folder.fill(typed);
        await save(page, "refused");
        await until(`the refusal of ${what}`, async () => (await messageOf(folder)) === "Folder not found.");
        assert.equal(await folder.getAttribute("aria-invalid"), "true", what);
        assert.equal(await folder.inputValue(), typed, what);
        assert.equal(await page.getByRole("alert").count(), 0, `${what}: no alert at the top`);
        assert.deepEqual(await stored(backend), before, `${what}: nothing is stored`);
      }

      const keyCases = [
        ["a blank inside a key", ["sk_ab cd"], "Invalid ElevenLabs API key."],
        ["a character outside ! to ~", ["sk_ключ"], "Invalid ElevenLabs API key."],
        ["the same key twice", ["sk_same", "sk_same"], "This ElevenLabs API key has already been added."],
      ];
      for (const [what, keys, message] of keyCases) {
        await openSettings(page, origin);
        const section = keySection(page);
        for (const [index, key] of keys.entries()) {
          await section.getByRole("button", { name: "＋ Add key" }).click();
          await section.getByLabel("Name", { exact: true }).nth(index).fill(`Key ${what} ${index}`);
          await section.getByLabel("API key", { exact: true }).nth(index).fill(key);
        }
        await save(page, "refused");
        await section.getByText(message, { exact: true }).waitFor();
        assert.deepEqual(
          await section.getByLabel("API key", { exact: true }).evaluateAll((inputs) => inputs.map((input) => input.value)),
          keys,
          `${what}: the rows stay`,
        );
        assert.deepEqual(await stored(backend), before, `${what}: nothing is stored`);
      }
      await page.evaluate(() => window.scrollTo(0, 0));
      await page.screenshot({ path: path.join(shots, "settings-refused-key.png"), fullPage: true });

      await openSettings(page, origin);
      await page.getByLabel("Channels folder").fill("");
      await save(page);
      assert.equal((await stored(backend)).baseFolder, "", "an empty folder is accepted");
      const link = path.join(backend.home, "link to channels");
      await symlink(chosen, link);
      await page.getByLabel("Channels folder").fill(link);
      await save(page);
      assert.equal((await stored(backend)).baseFolder, link, "a link to a folder is stored as typed");
      await page.getByLabel("Channels folder").fill(chosen);
      await save(page);
    },
  ],
  [
    "keys: added, named by the backend, shown one at a time, removed; the list is rebuilt only when ids change",
    async (page, { origin, assert, backend, apiLog }) => {
      await openSettings(page, origin);
      const section = keySection(page);
      assert.ok(await section.getByText("No keys yet.").isVisible());
      const add = section.getByRole("button", { name: "＋ Add key" });
      const names = section.getByLabel("Name", { exact: true });
      const keys = section.getByLabel("API key", { exact: true });
      const types = () => keys.evaluateAll((inputs) => inputs.map((input) => input.type));
      const values = (inputs) => inputs.evaluateAll((all) => all.map((input) => input.value));

      await add.click();
      await names.nth(0).fill("Main");
      await keys.nth(0).fill("sk_main");
      await add.click();
      await keys.nth(1).fill("sk_second");
      await add.click();
      assert.equal(await keys.nth(0).getAttribute("autocomplete"), "off");
      assert.equal(await keys.nth(0).getAttribute("placeholder"), "sk_…");

      await section.getByRole("button", { name: "Show key" }).first().click();
      assert.deepEqual(await types(), ["text", "password", "password"]);
      const hide = section.getByRole("button", { name: "Hide key" });
      assert.equal(await hide.getAttribute("title"), "Hide key");
      assert.equal(await hide.innerText(), "🙈");
      assert.equal(await section.getByRole("button", { name: "Show key" }).first().innerText(), "👁");
      assert.equal(await section.getByRole("button", { name: /^(Show|Hide)$/ }).count(), 0, "no switch inside the key field");

      await save(page);
      assert.deepEqual(
        lastSettingsPut(apiLog).elevenLabsKeys,
        [
          { id: "", name: "Main", key: "sk_main" },
          { id: "", name: "", key: "sk_second" },
          { id: "", name: "", key: "" },
        ],
      );
      const first = (await stored(backend)).elevenLabsKeys;
      assert.deepEqual(first.map(({ name, key }) => [name, key]), [["Main", "sk_main"], ["Key 2", "sk_second"]]);
      await until("the rebuilt list", async () => (await keys.count()) === 2);
      assert.deepEqual(await values(names), ["Main", "Key 2"], "the stored names");
      assert.deepEqual(await types(), ["password", "password"], "every key hidden again");

      await add.click();
      await save(page);
      assert.equal(await keys.count(), 3, "an empty new row stays while no stored id changed");
      assert.deepEqual((await stored(backend)).elevenLabsKeys, first);

      await section.getByRole("button", { name: "Remove key" }).nth(1).click();
      assert.deepEqual(await values(names), ["Main", ""]);
      await save(page);
      const kept = (await stored(backend)).elevenLabsKeys;
      assert.deepEqual(kept, [first[0]]);
      await until("the list rebuilt from the one stored key", async () => (await keys.count()) === 1);
    },
  ],
  [
    "a stored audio language outside the menu is offered under its code and sent back unchanged",
    async (page, { origin, assert, backend, apiLog }) => {
      const current = await stored(backend);
      const put = await backend.json("PUT", "/settings", {
        baseFolder: current.baseFolder,
        whisperModel: "small",
        whisperLanguage: "fr",
        elevenLabsKeys: current.elevenLabsKeys,
      });
      assert.equal(put.status, 200);
      await openSettings(page, origin);
      const language = page.getByLabel("Audio language");
      const model = page.getByLabel("Transcription model (faster-whisper)");
      assert.equal(await language.inputValue(), "fr");
      assert.deepEqual(await language.locator("option").allInnerTexts(), [
        "Detect automatically",
        "Ukrainian",
        "English",
        "Polish",
        "German",
        "Russian",
        "fr",
      ]);
      assert.equal(await model.inputValue(), "small");
      await model.selectOption("medium");
      await save(page);
      assert.deepEqual([lastSettingsPut(apiLog).whisperModel, lastSettingsPut(apiLog).whisperLanguage], ["medium", "fr"]);
      assert.equal(await model.inputValue(), "medium", "the select keeps the user's choice");
      const after = await stored(backend);
      assert.deepEqual([after.whisperModel, after.whisperLanguage], ["medium", "fr"]);

      const images = page.locator("section", { has: page.getByRole("heading", { name: "Image generation and animation" }) });
      const engines = images.locator("select");
      assert.deepEqual(await engines.evaluateAll((all) => all.map((select) => [select.disabled, select.name, select.value])), [
        [true, "", "none"],
        [true, "", "none"],
      ]);
    },
  ],
  [
    "the legal texts open in their dialog and close",
    async (page, { origin, assert }) => {
      await openSettings(page, origin);
      for (const [button, closeBy] of [
        ["License agreement", "button"],
        ["Third-party components", "escape"],
      ]) {
        await page.getByRole("button", { name: button }).click();
        const dialog = page.getByRole("dialog", { name: button });
        await dialog.locator(".custom-scrollbar").waitFor();
        const text = await dialog.locator(".custom-scrollbar").innerText();
        assert.ok(text.length > 200, `${button}: the text is shown`);
        if (button === "Third-party components") assert.match(text, /Noto Color Emoji/);
        if (closeBy === "button") await dialog.getByRole("button", { name: "Close" }).last().click();
        else await page.keyboard.press("Escape");
        await dialog.waitFor({ state: "detached" });
      }
    },
  ],
  [
    "the bundled face of the add, show and hide signs loads",
    async (page, { origin, assert }) => {
      await openSettings(page, origin);
      const faces = await page.evaluate(async () => {
        const loaded = await document.fonts.load('16px "Morvane Symbols"', "＋🙈👁✕⚙");
        return loaded.map((face) => face.status);
      });
      assert.deepEqual(faces, ["loaded", "loaded"]);
    },
  ],
  [
    "the settings page and its legal dialog in both languages and themes",
    async (page, { origin, assert, shots }) => {
      for (const [lang, save, choose, eula] of [
        ["en", "Save", "Choose…", "License agreement"],
        ["uk", "Зберегти", "Вибрати…", "Ліцензійна угода"],
      ]) {
        for (const theme of ["light", "dark"]) {
          await openSettings(page, origin, { lang, theme });
          assert.ok(await page.getByRole("button", { name: choose }).isVisible());
          await page.locator('input[type="password"]').first().waitFor();
          await page.getByRole("button", { name: save }).click();
          await page.getByRole("status").waitFor();
          await page.evaluate(() => window.scrollTo(0, 0));
          await page.screenshot({ path: path.join(shots, `settings-${lang}-${theme}.png`), fullPage: true });
          await page.getByRole("button", { name: eula }).first().click();
          await page.getByRole("dialog").locator(".custom-scrollbar").waitFor();
          await page.screenshot({ path: path.join(shots, `settings-legal-${lang}-${theme}.png`) });
          await page.keyboard.press("Escape");
        }
      }
    },
  ],
];
