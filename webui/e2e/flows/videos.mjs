// A channel's video list and the new-video dialog.
import { readFile } from "node:fs/promises";
import path from "node:path";
import { createChannel, freshChannelsFolder, onDisk, png, setPicture } from "../fixtures.mjs";
import { openApp, until } from "../helpers.mjs";
import { messageOf, shootEveryLook } from "../looks.mjs";

const titles = (page) => page.locator("main li p[title], li p[title]").allInnerTexts();
let channel;

async function openVideos(page, origin, at = `/channels/${channel.id}/videos`) {
  await openApp(page, origin, { at });
  await page.getByRole("heading", { name: channel.name }).waitFor();
}

async function addVideo(backend, title) {
  const created = await backend.form("POST", `/channels/${channel.id}/videos`, { title });
  if (created.status !== 201) throw new Error(`creating ${title} answered ${created.status}`);
  return created.value;
}

export const flows = [
  [
    "a channel without videos or picture: the empty panel, no picture in the header",
    async (page, { origin, assert, backend }) => {
      await freshChannelsFolder(backend, "Channels");
      channel = await createChannel(backend, "Cooking");
      await openVideos(page, origin);
      assert.equal(await page.getByText("Videos: 0").count(), 1);
      await page.getByText("This channel has no videos yet").waitFor();
      assert.equal(await page.getByRole("link", { name: "＋ Add video" }).count(), 2);
      assert.equal(await page.locator("main img, #root img:not([src='/logo.png'])").count(), 0);
    },
  ],
  [
    "a new video reloads the list and the user stays on it",
    async (page, { origin, assert, apiLog, backend }) => {
      await openVideos(page, origin);
      await page.getByRole("link", { name: "＋ Add video" }).first().click();
      const dialog = page.getByRole("dialog", { name: "New video" });
      const title = dialog.getByLabel("Title *");
      assert.equal(await title.evaluate((element) => element === document.activeElement), true);
      await title.fill("Soup 10");
      const file = dialog.locator('input[type="file"][name="thumbnail"]');
      await file.setInputFiles(await onDisk(backend, "thumbnail.png", png()));
      await dialog.getByRole("button", { name: "Remove image" }).click();
      await dialog.getByRole("button", { name: "Add video" }).click();
      await dialog.waitFor({ state: "detached" });
      assert.ok(page.url().endsWith(`/channels/${channel.id}/videos`), "the user stays on the list");
      const post = apiLog.filter((entry) => entry.method === "POST").at(-1);
      assert.doesNotMatch(post.body, /name="thumbnail"; filename=/, "a removed choice sends no picture");
      assert.deepEqual(await titles(page), ["Soup 10"]);
      assert.equal(await page.getByText("Videos: 1").count(), 1);
      assert.equal(await page.locator("li img").count(), 0);
      await page.getByText("▶").waitFor();
    },
  ],
  [
    "the dialog refuses titles at the field and pictures before sending, keeping what was entered",
    async (page, { origin, assert, apiLog, backend }) => {
      await openVideos(page, origin, `/channels/${channel.id}/videos/new`);
      const dialog = page.getByRole("dialog", { name: "New video" });
      const title = dialog.getByLabel("Title *");
      assert.equal(await title.getAttribute("maxlength"), "100");
      for (const [typed, expected] of [
        ["SOUP 10", "A video with this title already exists on this channel."],
        ["Half/half", /cannot contain/],
        ["Ends with a dot.", /cannot contain/],
        ["  ", /./],
      ]) {
        await title.fill(typed);
        const posts = apiLog.length;
        await dialog.getByRole("button", { name: "Add video" }).click();
        await until(`the refusal of ${JSON.stringify(typed)}`, () =>
          apiLog.slice(posts).some((entry) => entry.method === "POST" && entry.status >= 400),
        );
        await until("the message", async () => (await messageOf(title)) !== "");
        if (typeof expected === "string") assert.equal(await messageOf(title), expected);
        else assert.match(await messageOf(title), expected);
        assert.equal(await title.inputValue(), typed);
      }
      const file = dialog.locator('input[type="file"][name="thumbnail"]');
      const sent = apiLog.length;
      await file.setInputFiles(await onDisk(backend, "script.pdf", Buffer.from("%PDF-1.4")));
      await dialog.getByText("Only PNG, JPEG, WebP and GIF are supported.").waitFor();
      assert.equal(apiLog.length, sent);
      await title.fill("x".repeat(100));
      await dialog.getByRole("button", { name: "Add video" }).click();
      await dialog.waitFor({ state: "detached" });
      assert.equal((await backend.json("GET", `/channels/${channel.id}/videos`)).value.length, 2);
    },
  ],
  [
    "a new video with a thumbnail stores it in the video's folder; one that is no picture is refused with the title kept",
    async (page, { origin, assert, backend }) => {
      await openVideos(page, origin, `/channels/${channel.id}/videos/new`);
      const dialog = page.getByRole("dialog", { name: "New video" });
      const title = dialog.getByLabel("Title *");
      const file = dialog.locator('input[type="file"][name="thumbnail"]');
      await title.fill("Soup 11");
      await file.setInputFiles({ name: "cover.png", mimeType: "image/png", buffer: Buffer.from("not a picture at all") });
      await dialog.getByRole("button", { name: "Add video" }).click();
      await dialog.getByText("Only PNG, JPEG, WebP and GIF are supported.").waitFor();
      assert.equal(await title.inputValue(), "Soup 11");
      const listed = async () => (await backend.json("GET", `/channels/${channel.id}/videos`)).value;
      assert.equal((await listed()).some((video) => video.title === "Soup 11"), false, "nothing was stored");

      const cover = png({ rgb: [251, 101, 20] });
      await file.setInputFiles({ name: "обкладинка 🎬.png", mimeType: "image/png", buffer: cover });
      await dialog.getByRole("button", { name: "Add video" }).click();
      await dialog.waitFor({ state: "detached" });
      const folder = path.join(backend.home, "Channels", channel.name, `${(await listed()).length}. Soup 11`);
      assert.deepEqual(await readFile(path.join(folder, "thumbnail.png")), cover);
    },
  ],
  [
    "cards: not uploaded first, the uploaded badge with and without a date, the thumbnail from its address",
    async (page, { origin, assert, backend }) => {
      const early = await addVideo(backend, "Aaa first");
      await backend.form("PATCH", `/channels/${channel.id}/videos/${early.id}`, { title: early.title, uploaded: "1" });
      const withPicture = await addVideo(backend, "Soup 9");
      await setPicture(backend, `/channels/${channel.id}/videos/${withPicture.id}`, "thumbnail", png({ rgb: [18, 183, 106] }), {
        title: withPicture.title,
      });
      await openVideos(page, origin);
      assert.deepEqual(await titles(page), ["Soup 9", "Soup 10", "Soup 11", "x".repeat(100), "Aaa first"]);
      const uploaded = page.locator("li").filter({ hasText: "Aaa first" });
      const badge = await uploaded.getByText(/^On YouTube/).innerText();
      assert.match(badge, /^On YouTube · \d\d\/\d\d\/\d{4}$/);
      const thumbnail = page.locator("li").filter({ hasText: "Soup 9" }).locator("img");
      await until("the thumbnail", () => thumbnail.evaluate((img) => img.complete && img.naturalWidth === 64));
      assert.equal(await thumbnail.getAttribute("crossorigin"), "anonymous");
      await page.locator("li").filter({ hasText: "Soup 9" }).getByRole("link", { name: "Edit" }).click();
      await page.getByRole("tab", { name: /Title/ }).waitFor();
    },
  ],
  [
    "screenshots of the list and the new-video dialog",
    async (page, env) => {
      const { backend } = env;
      await setPicture(backend, `/channels/${channel.id}`, "image", png({ width: 160, height: 90, rgb: [251, 101, 20] }), {
        name: channel.name,
      });
      const settled = (p) => p.locator("li img").first().evaluate((img) => img.decode());
      await shootEveryLook(page, env, "videos-list", `/channels/${channel.id}/videos`, settled);
      await shootEveryLook(page, env, "videos-new", `/channels/${channel.id}/videos/new`, async (p) => {
        await p.getByRole("dialog").waitFor();
        await settled(p);
      }, { fullPage: false });
    },
  ],
];
