// The channel list, its search and drag order, and the channel forms.
import { readFile } from "node:fs/promises";
import path from "node:path";
import { channelOrder, createChannel, freshChannelsFolder, onDisk, png, pngFile, setPicture } from "../fixtures.mjs";
import { openApp, until } from "../helpers.mjs";
import { messageOf, shootEveryLook } from "../looks.mjs";

const cards = (page) => page.locator("li[data-channel-id]");
const shownNames = (page) => page.locator("li[data-channel-id] a[title]:not([aria-label])").allInnerTexts();
const summary = (page) => page.locator("h1 + p").innerText();
const orderSaves = (apiLog) => apiLog.filter((entry) => entry.method === "PUT" && entry.uri === "/channels/order");
// The stored picture of a channel, as the form put it into the channel's folder.
const storedPicture = (backend, name) => readFile(path.join(backend.home, "Channels", name, "channel_image.png"));

async function openList(page, origin, at = "/channels") {
  await openApp(page, origin, { at });
  await page.getByRole("heading", { name: "My channels" }).waitFor();
}

async function cardCentre(page, name) {
  const box = await cards(page).filter({ has: page.locator(`a[title="${name}"]`) }).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 3 };
}

// A drag with the mouse from one card over another; `releaseAt` ends it elsewhere.
async function dragCard(page, from, over, releaseAt) {
  const start = await cardCentre(page, from);
  const target = await cardCentre(page, over);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x + 10, start.y + 10, { steps: 3 });
  await page.mouse.move(target.x, target.y, { steps: 12 });
  if (releaseAt) await page.mouse.move(releaseAt.x, releaseAt.y, { steps: 8 });
  await page.mouse.up();
}

export const flows = [
  [
    "no channels: the empty panel with its own add link",
    async (page, { origin, assert, backend }) => {
      await freshChannelsFolder(backend, "Channels");
      await openList(page, origin);
      assert.equal(await summary(page), "Total: 0");
      await page.getByText("You have no channels yet").waitFor();
      assert.equal(await page.getByRole("link", { name: "＋ Add channel" }).count(), 2);
    },
  ],
  [
    "counts, the hidden switch and one draggable card",
    async (page, { origin, assert, backend }) => {
      await createChannel(backend, "Alpha");
      await createChannel(backend, "Beta", { visible: false });
      await openList(page, origin);
      assert.equal(await summary(page), "Total: 2 (hidden: 1)");
      assert.deepEqual(await shownNames(page), ["Alpha"]);
      assert.equal(await cards(page).first().getAttribute("data-reorderable"), null);
      await page.getByLabel("Show hidden (1)").check();
      assert.deepEqual(await shownNames(page), ["Alpha", "Beta"]);
      const hidden = cards(page).nth(1);
      assert.ok(await hidden.getByText("Hidden").isVisible());
      assert.match(await hidden.getAttribute("class"), /opacity-60/);
      assert.equal(await summary(page), "Total: 2 (hidden: 1) · drag the cards to change the order");
      await createChannel(backend, "Gamma");
      await page.getByLabel("Show hidden (1)").uncheck();
      await backend.form("PATCH", `/channels/${(await backend.json("GET", "/channels")).value[0].id}`, { visible: "0" });
      await backend.form("PATCH", `/channels/${(await backend.json("GET", "/channels")).value[2].id}`, { visible: "0" });
      await openList(page, origin);
      await page.getByText("All channels are hidden").waitFor();
      for (const name of ["Alpha", "Gamma"]) {
        await backend.form("PATCH", `/channels/${(await backend.json("GET", "/channels")).value.find((c) => c.name === name).id}`, {
          visible: "1",
        });
      }
    },
  ],
  [
    "search runs on every keystroke, encoded; one search is one step back and back refills the field",
    async (page, { origin, assert, apiLog }) => {
      await openList(page, origin);
      const search = page.getByRole("searchbox", { name: "Search channels" });
      const mark = apiLog.length;
      await search.pressSequentially("al", { delay: 60 });
      await until("the search for al", () => page.url().endsWith("/channels?q=al"));
      await until("the list for al", async () => (await summary(page)).startsWith("Found: 1"));
      const reads = apiLog.slice(mark).filter((entry) => entry.uri.startsWith("/channels?"));
      assert.deepEqual(reads.map((entry) => entry.uri).slice(-1), ["/channels?q=al"]);
      assert.ok(reads.length >= 2, "each keystroke searched");
      assert.equal(await cards(page).first().getAttribute("data-reorderable"), null);

      await page.goBack();
      await until("the list without a search", () => page.url().endsWith("/channels"));
      await until("the field emptied by going back", async () => (await search.inputValue()) === "");
      assert.match(await summary(page), /^Total: 3/);

      await search.fill("   ");
      await until("a blank search", async () => (await summary(page)).startsWith("Total: 3"));
      assert.equal(apiLog.at(-1).uri, "/channels");
      await search.fill("a%&#");
      await until("the encoded search", () => apiLog.some((entry) => entry.uri === "/channels?q=a%25%26%23"));
      await page.getByText("Nothing found.").waitFor();
      await search.fill("a");
      await until("three found", async () => (await summary(page)) === "Found: 3 (hidden: 1) · reordering is disabled while searching");
      await search.fill("bet");
      await page.getByText("Nothing found.").waitFor();
      assert.ok(await page.getByLabel("Show hidden (1)").isVisible(), "the hidden match can still be shown");
    },
  ],
  [
    "the new-channel dialog refuses at the field, keeps the entries, and refuses pictures before sending",
    async (page, { origin, assert, apiLog, backend }) => {
      await openList(page, origin);
      await page.getByRole("link", { name: "＋ Add channel" }).first().click();
      const dialog = page.getByRole("dialog", { name: "New channel" });
      const name = dialog.getByLabel("Name *");
      assert.equal(await name.evaluate((element) => element === document.activeElement), true);
      assert.equal(await name.getAttribute("maxlength"), "100");
      const before = (await backend.json("GET", "/channels")).value.length;
      for (const [typed, expected] of [
        ["   ", "Enter a name."],
        ["A/B", /cannot contain/],
        ["Trailing.", /cannot contain/],
        ["ALPHA", "A channel (folder) with this name already exists."],
      ]) {
        await name.fill(typed);
        const posts = apiLog.length;
        await dialog.getByRole("button", { name: "Add channel" }).click();
        await until(`the refusal of ${JSON.stringify(typed)}`, () => apiLog.slice(posts).some((entry) => entry.method === "POST"));
        await until("the message", async () => (await messageOf(name)) !== "");
        if (typeof expected === "string") assert.equal(await messageOf(name), expected);
        else assert.match(await messageOf(name), expected);
        assert.equal(await name.inputValue(), typed, "the dialog keeps what was entered");
      }

      const file = dialog.locator('input[type="file"][name="image"]');
      const sent = apiLog.length;
      await file.setInputFiles(await onDisk(backend, "notes.pdf", Buffer.from("%PDF-1.4")));
      await dialog.getByText("Only PNG, JPEG, WebP and GIF are supported.").waitFor();
      await file.setInputFiles(await onDisk(backend, "big.png", png({ size: 2_097_153 })));
      await dialog.getByText("The image is too large (maximum 2 MB).").waitFor();
      assert.equal(await file.evaluate((input) => input.files.length), 0, "the refused file is not kept");
      await file.setInputFiles(await onDisk(backend, "exact.png", png({ size: 2_097_152 })));
      await dialog.locator("img").waitFor();
      assert.match(await dialog.locator("img").getAttribute("src"), /^blob:/);
      assert.equal(await dialog.getByText("The image is too large (maximum 2 MB).").count(), 0);
      assert.equal(apiLog.length, sent, "nothing was sent while choosing");

      await file.setInputFiles(await onDisk(backend, "page.png", Buffer.from("<!doctype html><p>hi")));
      await name.fill("Delta");
      const posts = apiLog.length;
      await dialog.getByRole("button", { name: "Add channel" }).click();
      await until("the backend's refusal", () => apiLog.slice(posts).some((entry) => entry.method === "POST" && entry.status === 400));
      await dialog.getByText("Only PNG, JPEG, WebP and GIF are supported.").waitFor();
      assert.equal(await name.inputValue(), "Delta");
      assert.equal((await backend.json("GET", "/channels")).value.length, before, "nothing was stored");
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      assert.ok(page.url().endsWith("/channels"));
    },
  ],
  [
    "a new channel with a picture named with a slash and an emoji: stored in its folder, shown from its api address",
    async (page, { origin, assert, backend }) => {
      await openList(page, origin);
      await page.getByRole("link", { name: "＋ Add channel" }).first().click();
      const dialog = page.getByRole("dialog", { name: "New channel" });
      await dialog.getByLabel("Name *").fill("Delta");
      const chosen = pngFile("a/b 🎬.png", { rgb: [18, 183, 106] });
      await dialog.locator('input[type="file"]').setInputFiles(chosen);
      await dialog.getByRole("button", { name: "Add channel" }).click();
      await dialog.waitFor({ state: "detached" });
      assert.deepEqual(await storedPicture(backend, "Delta"), chosen.buffer);
      const picture = cards(page).filter({ has: page.locator('a[title="Delta"]') }).locator("img");
      await until("the picture to load", () => picture.evaluate((img) => img.complete && img.naturalWidth === 64));
      assert.match(await picture.getAttribute("src"), /^http:\/\/api\.test\/channels\/[^/]+\/image\?v=\d+$/);
      assert.equal(await picture.getAttribute("crossorigin"), "anonymous");
    },
  ],
  [
    "editing: a new picture replaces the stored one, one that is no picture is refused with the name kept",
    async (page, { origin, assert, backend }) => {
      await openList(page, origin);
      const delta = cards(page).filter({ has: page.locator('a[title="Delta"]') });
      await delta.getByRole("link", { name: "Edit" }).click();
      await page.getByRole("heading", { name: "Edit channel" }).waitFor();
      const kept = await storedPicture(backend, "Delta");
      await page.getByLabel("Name *").fill("Delta renamed");
      await page.locator('input[name="image"]').setInputFiles({ name: "page.png", mimeType: "image/png", buffer: Buffer.from("<p>hi") });
      await page.getByRole("button", { name: "Save changes" }).click();
      await page.getByText("Only PNG, JPEG, WebP and GIF are supported.").waitFor();
      assert.equal(await page.getByLabel("Name *").inputValue(), "Delta renamed");
      assert.deepEqual(await storedPicture(backend, "Delta"), kept, "nothing was stored");

      const replacement = pngFile("new.png", { width: 80, height: 45, rgb: [251, 101, 20] });
      await page.getByLabel("Name *").fill("Delta");
      await page.locator('input[name="image"]').setInputFiles(replacement);
      await page.getByRole("button", { name: "Save changes" }).click();
      await page.getByRole("heading", { name: "My channels" }).waitFor();
      assert.deepEqual(await storedPicture(backend, "Delta"), replacement.buffer);
    },
  ],
  [
    "editing: hiding the channel and removing its picture",
    async (page, { origin, assert, apiLog, backend }) => {
      await openList(page, origin);
      const delta = cards(page).filter({ has: page.locator('a[title="Delta"]') });
      await delta.getByRole("link", { name: "Edit" }).click();
      await page.getByRole("heading", { name: "Edit channel" }).waitFor();
      await page.getByLabel("Visibility").uncheck();
      await page.getByRole("button", { name: "Remove image" }).click();
      await page.getByRole("button", { name: "Save changes" }).click();
      await page.getByRole("heading", { name: "My channels" }).waitFor();
      const patch = apiLog.filter((entry) => entry.method === "PATCH").at(-1);
      assert.match(patch.body, /name="visible"\r\n\r\n0\r\n/);
      assert.match(patch.body, /name="removeImage"\r\n\r\n1\r\n/);
      assert.doesNotMatch(patch.body, /name="image"/);
      await assert.rejects(storedPicture(backend, "Delta"), { code: "ENOENT" }, "the picture is gone from the folder");
      assert.equal(await delta.count(), 0, "a hidden channel is listed only with the switch on");
      await page.getByLabel(/Show hidden/).check();
      assert.ok(await delta.getByText("Hidden").isVisible());
      assert.equal(await delta.locator("img").count(), 0);
      assert.equal(await delta.locator("a[aria-hidden] span").innerText(), "D");
    },
  ],
  [
    "dragging a card stores the order, every id included, compared with the last stored order",
    async (page, { origin, assert, apiLog, backend }) => {
      await openList(page, origin);
      await page.getByLabel(/Show hidden/).check();
      assert.deepEqual(await shownNames(page), ["Alpha", "Beta", "Gamma", "Delta"]);
      await page.getByLabel(/Show hidden/).uncheck();
      await dragCard(page, "Alpha", "Gamma");
      await until("the saved order", () => orderSaves(apiLog).at(-1)?.status === 204);
      assert.deepEqual(await shownNames(page), ["Gamma", "Alpha"]);
      assert.deepEqual(await channelOrder(backend), ["Beta", "Gamma", "Alpha", "Delta"], "hidden channels keep their ids in the order");
      const saves = orderSaves(apiLog).length;
      await dragCard(page, "Gamma", "Alpha");
      await until("the second save", () => orderSaves(apiLog).length === saves + 1 && orderSaves(apiLog).at(-1).status);
      assert.deepEqual(await channelOrder(backend), ["Beta", "Alpha", "Gamma", "Delta"]);
      await dragCard(page, "Alpha", "Alpha");
      await page.waitForTimeout(300);
      assert.equal(orderSaves(apiLog).length, saves + 1, "an unchanged order is not sent");
    },
  ],
  [
    "a drag released outside the cards still saves the order the cards show",
    async (page, { origin, assert, apiLog, backend }) => {
      await openList(page, origin);
      const saves = orderSaves(apiLog).length;
      await dragCard(page, "Gamma", "Alpha", { x: 640, y: 760 });
      await until("the save", () => orderSaves(apiLog).length > saves && orderSaves(apiLog).at(-1).status);
      assert.deepEqual(await channelOrder(backend), ["Beta", "Gamma", "Alpha", "Delta"]);
    },
  ],
  [
    "a refused, an unanswered and a cut order save roll back with their messages",
    async (page, { origin, assert, backend, shots }) => {
      await openList(page, origin);
      for (const [how, answer, message] of [
        ["refused", (route) => route.fulfill({ status: 409, json: { error: "The channels folder changed." } }), "The channels folder changed."],
        ["refused without a message", (route) => route.fulfill({ status: 404, body: "" }), "Could not save the order."],
        ["cut", (route) => route.abort("failed"), "Lost connection to the application — the order was not saved."],
      ]) {
        await page.route("http://api.test/channels/order", answer);
        await dragCard(page, "Gamma", "Alpha");
        await page.getByRole("alert").filter({ hasText: message }).waitFor();
        assert.deepEqual(await shownNames(page), ["Gamma", "Alpha"], `the cards roll back (${how})`);
        await page.unroute("http://api.test/channels/order");
      }
      await page.screenshot({ path: `${shots}/channels-order-failed.png` });
      assert.deepEqual(await channelOrder(backend), ["Beta", "Gamma", "Alpha", "Delta"]);
      // The next save clears the message.
      await dragCard(page, "Gamma", "Alpha");
      await page.getByRole("alert").waitFor({ state: "detached" });
    },
  ],
  [
    "order saves go one at a time, the newest waiting one next",
    async (page, { origin, assert, backend }) => {
      await openList(page, origin);
      await page.getByLabel(/Show hidden/).check();
      const sent = [];
      let release;
      const held = new Promise((resolve) => (release = resolve));
      await page.route("http://api.test/channels/order", async (route) => {
        sent.push(JSON.parse(route.request().postData()).ids);
        if (sent.length === 1) await held;
        await route.fallback();
      });
      const [first, second, third, fourth] = await shownNames(page);
      await dragCard(page, first, third);
      await until("the first save to be asked", () => sent.length === 1);
      await dragCard(page, second, fourth);
      await dragCard(page, fourth, first);
      const newest = await shownNames(page);
      await page.waitForTimeout(300);
      assert.equal(sent.length, 1, "nothing else goes while a save is on its way");
      release();
      await until("the waiting save", () => sent.length === 2);
      await page.waitForTimeout(300);
      assert.equal(sent.length, 2, "only the newest waiting order goes");
      await until("the newest order stored", async () => (await channelOrder(backend)).join() === newest.join());
      await page.unroute("http://api.test/channels/order");
    },
  ],
  [
    "addresses naming no channel, even with an encoded / or .., show the 404 page and ask for that channel only",
    async (page, { origin, assert, apiLog }) => {
      await openList(page, origin);
      for (const [at, asked] of [
        ["/channels/a%2F..%2F..%2Fsettings/edit", ["/channels/a%2F..%2F..%2Fsettings"]],
        ["/channels/..%2Fsettings/settings", ["/channels/..%2Fsettings", "/channels/..%2Fsettings/settings", "/settings"]],
        ["/channels/none/videos", ["/channels/none", "/channels/none/videos"]],
        ["/channels/none", []],
      ]) {
        const mark = apiLog.length;
        await page.evaluate((to) => {
          window.history.pushState(null, "", to);
          window.dispatchEvent(new window.PopStateEvent("popstate"));
        }, at);
        await page.getByRole("heading", { name: "Page not found" }).waitFor();
        // The page shows before every loader's request is logged on a busy machine.
        await until(`the requests for ${at}`, () => apiLog.length - mark >= asked.length);
        await page.waitForTimeout(100);
        assert.deepEqual(apiLog.slice(mark).map((entry) => entry.uri).sort(), asked.sort(), at);
      }
    },
  ],
  [
    "screenshots of the list, the new-channel dialog and the edit page",
    async (page, env) => {
      const { backend } = env;
      const [alpha] = (await backend.json("GET", "/channels")).value.filter((channel) => channel.name === "Alpha");
      await setPicture(backend, `/channels/${alpha.id}`, "image", png({ width: 160, height: 90, rgb: [251, 101, 20] }), {
        name: "Alpha",
      });
      const listed = (lang) => page.getByRole("heading", { name: lang === "uk" ? "Мої канали" : "My channels" }).waitFor();
      await shootEveryLook(page, env, "channels-list", "/channels", async (p, lang) => {
        await listed(lang);
        await p.locator("img").first().evaluate((img) => img.decode());
      });
      await shootEveryLook(page, env, "channels-new", "/channels/new", async (p) => {
        await p.getByRole("dialog").waitFor();
        await p.locator('input[name="name"]').fill("Травневі / відео");
      }, { fullPage: false });
      await shootEveryLook(page, env, "channels-edit", `/channels/${alpha.id}/edit`, async (p) => {
        await p.locator('input[name="name"]').waitFor();
        await p.locator("form img").evaluate((img) => img.decode());
      });
    },
  ],
];
