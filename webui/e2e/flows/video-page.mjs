// The video page: its route, steps and locks, the one save, and the leave guard.
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { acceptAgreement, openApp } from "../helpers.mjs";

async function makeVideo(backend, fields = {}) {
  const folder = path.join(backend.home, "channels");
  await mkdir(folder, { recursive: true });
  await backend.json("PUT", "/settings", { baseFolder: folder });
  const channel = await backend.form("POST", "/channels", { name: `Channel ${Math.random().toString(36).slice(2, 8)}` });
  const video = await backend.form("POST", `/channels/${channel.value.id}/videos`, { title: "First video" });
  const base = `/channels/${channel.value.id}/videos/${video.value.id}`;
  if (Object.keys(fields).length) await backend.form("PATCH", base, fields);
  return { channel: channel.value, video: video.value, base, page: `/channels/${channel.value.id}/videos/${video.value.id}/edit` };
}

export const flows = [
  [
    "the page opens on its title step and saves the title",
    async (page, { origin, assert, backend }) => {
      await acceptAgreement(backend);
      const made = await makeVideo(backend);
      await openApp(page, origin, { at: made.page });
      await page.getByRole("tab", { name: /Title/ }).waitFor();
      const title = page.getByRole("textbox", { name: "Title" });
      await title.fill("Renamed video");
      await page.getByRole("button", { name: "Save changes" }).click();
      await page.getByText("Changes saved.").waitFor();
      const { value } = await backend.json("GET", made.base);
      assert.equal(value.title, "Renamed video");
    },
  ],
];
