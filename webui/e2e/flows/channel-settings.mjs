// A channel's settings: the period, the ElevenLabs voice-over (through the loopback fake) and
// the scene prompts.
import { createChannel, freshChannelsFolder } from "../fixtures.mjs";
import { askedOf, elevenLabsService, model, serveSamples, voice } from "../fake-elevenlabs.mjs";
import { openApp, until } from "../helpers.mjs";
import { shootEveryLook } from "../looks.mjs";

export const fakes = ["elevenlabs"];

let channel;
const settingsUri = () => `/channels/${channel.id}/settings`;
const stored = async (backend) => (await backend.json("GET", settingsUri())).value;
const threeQueries = (key) => [`${key} /v1/models`, `${key} /v1/user/subscription`, `${key} /v2/voices`];

const accounts = {
  sk_main_1111: {
    tier: "creator",
    used: 9000,
    limit: 10000,
    resetUnix: 1_800_000_000,
    voices: [
      voice("v-own", "My narrator", { category: "cloned", sample: true, labels: { gender: "female", accent: "british" } }),
      voice("v-rachel", "Rachel", { labels: { age: "young" } }),
    ],
    models: [
      model("eleven_flash_v2_5", "Flash", { languages: ["English", "Ukrainian"], maxCharacters: 40000, costFactor: 0.5 }),
      model("eleven_multilingual_v2", "Multilingual v2", { languages: ["English"], maxCharacters: 10000 }),
    ],
  },
  sk_spare_2222: { voices: [voice("v-adam", "Adam", { category: "shared" })], models: [model("eleven_turbo", "Turbo")] },
};

// What the flows store for the spare key's account.
const spareVoice = { voiceId: "v-adam", voiceName: "Adam", modelId: "eleven_turbo", modelName: "Turbo", stability: 0.3, similarity: 0.75 };

// The settings are stored whole: the channels folder goes along.
async function setKeys(backend, keys) {
  const { baseFolder } = (await backend.json("GET", "/settings")).value;
  const saved = await backend.json("PUT", "/settings", { baseFolder, elevenLabsKeys: keys });
  if (saved.status !== 200) throw new Error(`storing the keys answered ${saved.status}`);
  return saved.value.elevenLabsKeys;
}

async function openSettings(page, origin) {
  await openApp(page, origin, { at: `/channels/${channel.id}/settings` });
  await page.getByRole("heading", { name: `Channel settings: “${channel.name}”` }).waitFor();
}

const voiceSection = (page) => page.getByRole("button", { name: /ElevenLabs/ });
const promptSection = (page) => page.getByRole("button", { name: /Scenes Generation Prompt/ });

async function save(page, apiLog) {
  const puts = apiLog.length;
  await page.getByRole("button", { name: "Save", exact: true }).click();
  await until("the save", () => apiLog.slice(puts).some((entry) => entry.method === "PUT" && entry.status));
  return apiLog.slice(puts).find((entry) => entry.method === "PUT");
}

export const flows = [
  [
    "no keys: the hint and the settings link; the save sends no voice-over",
    async (page, { origin, assert, apiLog, backend }) => {
      await freshChannelsFolder(backend, "Channels");
      channel = await createChannel(backend, "Travel");
      await openSettings(page, origin);
      await voiceSection(page).click();
      await page.getByText("No ElevenLabs keys yet. Add them in “Settings”.").waitFor();
      assert.equal(await page.getByRole("link", { name: "Open settings" }).getAttribute("href"), "/settings");
      const put = await save(page, apiLog);
      assert.equal(put.status, 200);
      assert.equal(JSON.parse(put.body).elevenLabs, null);
      await page.getByText("Channel settings saved.").waitFor();
    },
  ],
  [
    "the voice-over asks nothing until opened, three queries a key, again only on Check; the sample loads on a press",
    async (page, { origin, assert, apiLog, backend, fakes }) => {
      const fake = fakes.elevenlabs;
      fake.respond = elevenLabsService(accounts);
      const [main, spare] = await setKeys(backend, [
        { id: "", name: "Main", key: "sk_main_1111" },
        { id: "", name: "Spare", key: "sk_spare_2222" },
      ]);
      const fetched = await serveSamples(page);
      await openSettings(page, origin);
      await page.waitForTimeout(300);
      assert.deepEqual(askedOf(fake), [], "nothing is asked before the section opens");

      const opened = Date.now();
      await voiceSection(page).click();
      await page.getByText("Plan: creator").waitFor();
      await page.getByLabel("Voice", { exact: true }).waitFor();
      assert.deepEqual(askedOf(fake, opened), threeQueries("sk_main_1111"));
      assert.equal(await page.getByText("Characters: 9,000 of 10,000 (1,000 left)").count(), 1);
      assert.equal(await page.getByLabel("Voice", { exact: true }).inputValue(), "v-own", "the first voice of the list");
      assert.equal(await page.getByLabel("Voice model").inputValue(), "eleven_multilingual_v2", "the default model");
      assert.equal(await page.getByText("1 languages · up to 10,000 characters per request").count(), 1);
      assert.equal(await page.getByText("female · british").count(), 1);
      assert.deepEqual(
        await page.getByLabel("Voice", { exact: true }).locator("optgroup").evaluateAll((groups) => groups.map((g) => g.label)),
        ["My voices", "Default"],
      );

      await voiceSection(page).click();
      await voiceSection(page).click();
      await page.waitForTimeout(300);
      assert.equal(askedOf(fake).length, 3, "reopening asks nothing");

      assert.equal(fetched.length, 0, "the sample is not fetched before a press");
      await page.getByRole("button", { name: "▶ Preview" }).click();
      await until("the sample to be fetched", () => fetched.length > 0);
      assert.deepEqual(fetched, ["http://samples.test/samples/v-own.wav"]);

      const checked = Date.now();
      await page.getByRole("button", { name: "Check" }).click();
      await until("the check", () => askedOf(fake, checked).length === 3);
      assert.deepEqual(askedOf(fake, checked), threeQueries("sk_main_1111"));

      const switched = Date.now();
      await page.getByLabel("API key").selectOption(spare.id);
      await page.getByLabel("Voice model").filter({ has: page.locator('option[value="eleven_turbo"]') }).waitFor();
      assert.deepEqual(askedOf(fake, switched), threeQueries("sk_spare_2222"));
      assert.deepEqual(
        [...(await page.getByLabel("API key").locator("option").allInnerTexts())],
        ["Main · …1111", "Spare · …2222"],
      );
      await page.getByLabel("Stability").fill("0.3");
      const put = await save(page, apiLog);
      assert.equal(put.status, 200);
      assert.deepEqual((await stored(backend)).elevenLabs, { ...spareVoice, keyId: spare.id });
      assert.ok(main.id);
    },
  ],
  [
    "a refused key shows the service's message in each list and keeps the stored voice",
    async (page, { origin, assert, backend, fakes }) => {
      const fake = fakes.elevenlabs;
      fake.respond = elevenLabsService({});
      await openSettings(page, origin);
      await voiceSection(page).click();
      await until("three alerts", async () => (await page.getByRole("alert").count()) === 3);
      assert.equal((await stored(backend)).elevenLabs.voiceId, "v-adam");
    },
  ],
  [
    "a stored key that is gone: no key shown, nothing asked, Check off, and the save keeps the voice",
    async (page, { origin, assert, apiLog, backend, fakes }) => {
      const fake = fakes.elevenlabs;
      fake.respond = elevenLabsService(accounts);
      const keys = (await backend.json("GET", "/settings")).value.elevenLabsKeys;
      await setKeys(backend, keys.filter((key) => key.name === "Main"));
      await openSettings(page, origin);
      await voiceSection(page).click();
      assert.equal(await page.getByLabel("API key").inputValue(), "");
      assert.ok(await page.getByRole("button", { name: "Check" }).isDisabled());
      await page.waitForTimeout(300);
      assert.deepEqual(askedOf(fake), []);
      const put = await save(page, apiLog);
      assert.equal(put.status, 200);
      assert.deepEqual((await stored(backend)).elevenLabs, { ...spareVoice, keyId: "" });
    },
  ],
  [
    "the period: the web view refuses 0, 366 and 1.5; empty clears it; Enter submits there",
    async (page, { origin, assert, apiLog, backend }) => {
      await openSettings(page, origin);
      const days = page.getByLabel("Publishing period, days");
      for (const value of ["0", "366", "1.5"]) {
        await days.fill(value);
        const mark = apiLog.length;
        await page.getByRole("button", { name: "Save", exact: true }).click();
        await page.waitForTimeout(300);
        assert.equal(apiLog.slice(mark).filter((entry) => entry.method === "PUT").length, 0, `${value} is not sent`);
        assert.equal(await days.evaluate((input) => input.validity.valid), false);
      }
      await days.fill("14");
      const mark = apiLog.length;
      await days.press("Enter");
      await until("the save by Enter", () => apiLog.slice(mark).some((entry) => entry.method === "PUT" && entry.status === 200));
      assert.equal((await stored(backend)).days, 14);
      await days.fill("");
      await save(page, apiLog);
      assert.equal((await stored(backend)).days, null);
    },
  ],
  [
    "prompts: Enter in a name does not submit, 20,000 characters at most, no 51st row, the backend's names after a save",
    async (page, { origin, assert, apiLog, backend }) => {
      await openSettings(page, origin);
      await promptSection(page).click();
      await page.getByText("No prompts yet.").waitFor();
      const add = page.getByRole("button", { name: "Add prompt" });
      await add.click();
      await add.click();
      const names = page.getByLabel("Prompt name");
      const texts = page.getByLabel("Prompt text");
      const mark = apiLog.length;
      await names.nth(0).fill("Main style");
      await names.nth(0).press("Enter");
      await page.waitForTimeout(300);
      assert.equal(apiLog.slice(mark).filter((entry) => entry.method === "PUT").length, 0, "Enter in a name saves nothing");
      await texts.nth(1).fill("y".repeat(20_001));
      assert.equal((await texts.nth(1).inputValue()).length, 20_000);
      const put = await save(page, apiLog);
      assert.equal(put.status, 200);
      const prompts = (await stored(backend)).scenesGenerationPrompts;
      assert.deepEqual(
        prompts.map((prompt) => [prompt.name, prompt.prompt.length]),
        [
          ["Main style", 0],
          ["Prompt 2", 20_000],
        ],
      );
      await until("the backend's names", async () => (await names.nth(1).inputValue()) === "Prompt 2");
      assert.equal(await page.getByText("Prompts: 2").count(), 1);

      for (let rows = 2; rows < 50; rows += 1) await add.click();
      assert.equal(await names.count(), 50);
      assert.ok(await add.isDisabled(), "no 51st prompt");
      await page.getByRole("button", { name: "Remove prompt" }).last().click();
      assert.ok(!(await add.isDisabled()));
    },
  ],
  [
    "screenshots of the page with the voice-over and the prompts open",
    async (page, env) => {
      const { backend, fakes } = env;
      const fake = fakes.elevenlabs;
      fake.respond = elevenLabsService(accounts);
      const [main] = (await backend.json("GET", "/settings")).value.elevenLabsKeys;
      await backend.json("PUT", settingsUri(), {
        days: "7",
        elevenLabs: { keyId: main.id, voiceId: "v-rachel", voiceName: "Rachel", modelId: "eleven_flash_v2_5", modelName: "Flash" },
        scenesGenerationPrompts: [{ id: "", name: "Main style", prompt: "Warm light, hand-drawn look." }],
      });
      await shootEveryLook(page, env, "channel-settings", `/channels/${channel.id}/settings`, async (p) => {
        await p.locator("form").waitFor();
        await voiceSection(p).click();
        await promptSection(p).click();
        await p.locator("select").nth(2).waitFor();
      });
    },
  ],
];
