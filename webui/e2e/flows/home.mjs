// The home page's publishing calendar, in Kyiv time (summer time from 28 March 2027) on a
// fixed day: 10 March 2027.
import { mkdir, readdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { API_ORIGIN } from "../api-pipe.mjs";
import { acceptAgreement, openApp, until } from "../helpers.mjs";

export const context = { timezoneId: "Europe/Kyiv" };

const TODAY = new Date("2027-03-10T12:00:00+02:00");

// The page's clock stands at TODAY's time and runs on from there.
const clocked = new WeakSet();
async function setClock(page) {
  if (clocked.has(page)) return page.clock.setSystemTime(TODAY);
  clocked.add(page);
  await page.clock.install({ time: TODAY });
}

// name -> [publishing period, last upload time, title of the next video or null]
const CHANNELS = {
  Alpha: [3, "2027-03-01T09:00:00+02:00", "Episode 2"],
  "Busy 1": [10, "2027-03-10T08:00:00+02:00", "Next 1"],
  "Busy 2": [10, "2027-03-10T08:00:00+02:00", "Next 2"],
  "Busy 3": [10, "2027-03-10T08:00:00+02:00", "Next 3"],
  "Busy 4": [10, "2027-03-10T08:00:00+02:00", "Next 4"],
  "Busy 5": [10, "2027-03-10T08:00:00+02:00", "Next 5"],
  Done: [5, "2027-03-10T10:00:00+02:00", null],
  Spring: [7, "2027-03-25T23:30:00+02:00", "Blossom"],
  Broken: [2, "sometime", "Never shown"],
};

// A 1 x 1 PNG, Alpha's picture.
const PICTURE = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==",
  "base64",
);

async function createChannel(backend, name, picture) {
  if (!picture) return (await backend.form("POST", "/channels", { name })).value;
  const boundary = "----MorvaneHomeBoundary";
  const body = Buffer.concat([
    Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="name"\r\n\r\n${name}\r\n`),
    Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="image"; filename="a.png"\r\nContent-Type: image/png\r\n\r\n`),
    picture,
    Buffer.from(`\r\n--${boundary}--\r\n`),
  ]);
  const headers = [["Content-Type", `multipart/form-data; boundary=${boundary}`]];
  const answer = await backend.request({ method: "POST", uri: "/channels", headers, body });
  if (answer.status !== 201) throw new Error(`creating ${name} answered ${answer.status}: ${answer.body}`);
  return JSON.parse(answer.body.toString("utf8"));
}

// The channels above, each with one uploaded video whose upload time is set in its folder.
async function makeChannels(backend) {
  const base = path.join(backend.home, "channels");
  await mkdir(base);
  const saved = await backend.json("PUT", "/settings", { baseFolder: base });
  if (saved.status !== 200) throw new Error(`setting the channels folder answered ${saved.status}`);
  const made = {};
  for (const [name, [days, uploadedAt, next]] of Object.entries(CHANNELS)) {
    const channel = await createChannel(backend, name, name === "Alpha" && PICTURE);
    await backend.json("PUT", `/channels/${channel.id}/settings`, { days });
    const uploaded = (await backend.form("POST", `/channels/${channel.id}/videos`, { title: "Published" })).value;
    await backend.form("PATCH", `/channels/${channel.id}/videos/${uploaded.id}`, { title: "Published", uploaded: "1" });
    const folder = path.join(base, name, (await readdir(path.join(base, name))).find((entry) => entry.endsWith(". Published")));
    const settings = JSON.parse(await readFile(path.join(folder, "settings.json"), "utf8"));
    await writeFile(path.join(folder, "settings.json"), JSON.stringify({ ...settings, uploadedAt }, null, 2));
    const video = next && (await backend.form("POST", `/channels/${channel.id}/videos`, { title: next })).value;
    made[name] = { id: channel.id, videoId: video?.id };
  }
  return made;
}

const cell = (page, day) => page.locator(`[data-day="${day}"]`);
const calendarTitle = (page, title = "Publishing calendar") => page.getByRole("heading", { name: title });

let channels;

export const flows = [
  [
    "without a channels folder the calendar is empty, with no alert and no redirect",
    async (page, { origin, assert, backend }) => {
      await acceptAgreement(backend);
      await setClock(page);
      await openApp(page, origin);
      await calendarTitle(page).waitFor();
      assert.equal(new URL(page.url()).pathname, "/");
      assert.ok(await page.getByText(/^No publications this month\./).isVisible());
      assert.equal(await page.getByRole("alert").count(), 0);
      assert.equal(await page.getByRole("heading", { level: 1 }).innerText(), "Morvane");
    },
  ],
  [
    "a backend message shows in an alert, without the empty-month text",
    async (page, { origin, assert }) => {
      await setClock(page);
      await page.route(`${API_ORIGIN}/schedule`, (route) =>
        route.fulfill({ status: 500, contentType: "application/json", body: JSON.stringify({ error: "The disk is on fire." }) }),
      );
      try {
        await openApp(page, origin);
        await page.getByRole("alert").filter({ hasText: "The disk is on fire." }).waitFor();
        assert.equal(await page.getByText(/^No publications this month\./).count(), 0);
      } finally {
        await page.unroute(`${API_ORIGIN}/schedule`);
      }
    },
  ],
  [
    "the month grid: due and overdue days, a full day behind +N, months and Today",
    async (page, { origin, assert, backend }) => {
      channels = await makeChannels(backend);
      await setClock(page);
      await openApp(page, origin);
      await cell(page, "2027-03-20").getByRole("link").first().waitFor();
      assert.equal(await page.getByText("March 2027", { exact: true }).count(), 1);
      assert.equal(await page.locator("[data-day]").count(), 35, "March 2027 starts on a Monday: five weeks");

      const today = cell(page, "2027-03-10");
      const alpha = today.getByRole("link", { name: /Episode 2/ });
      assert.ok((await alpha.innerText()).includes("Overdue by 6 d."));
      assert.equal(await alpha.getAttribute("href"), `/channels/${channels.Alpha.id}/videos/${channels.Alpha.videoId}/edit`);
      assert.equal(await alpha.getAttribute("title"), "Alpha · Episode 2 · Overdue by 6 d.");
      assert.equal(await cell(page, "2027-03-04").getByRole("link").count(), 0, "an overdue entry is not on its due day");
      const picture = alpha.locator("img");
      assert.equal(await picture.getAttribute("crossorigin"), "anonymous");
      assert.match(await picture.getAttribute("src"), new RegExp(`^${API_ORIGIN}/channels/${channels.Alpha.id}/image\\?v=`));
      await until("the channel picture", () => picture.evaluate((image) => image.complete && image.naturalWidth === 1));

      const done = cell(page, "2027-03-15").getByRole("link");
      assert.equal(await done.getAttribute("href"), `/channels/${channels.Done.id}/videos`);
      assert.equal(await done.getByText("No video").evaluate((node) => window.getComputedStyle(node).fontStyle), "italic");
      assert.equal(await page.getByRole("link", { name: /Never shown/ }).count(), 0, "an upload time that is no date");

      const busy = cell(page, "2027-03-20");
      const titles = (links) => links.evaluateAll((all) => all.map((link) => link.title));
      assert.deepEqual(await titles(busy.getByRole("link")), ["Busy 1 · Next 1", "Busy 2 · Next 2", "Busy 3 · Next 3"]);
      await busy.getByRole("button", { name: "+2" }).click();
      const dialog = page.getByRole("dialog", { name: "Saturday 20 March" });
      assert.deepEqual(await titles(dialog.getByRole("link")), [
        "Busy 1 · Next 1",
        "Busy 2 · Next 2",
        "Busy 3 · Next 3",
        "Busy 4 · Next 4",
        "Busy 5 · Next 5",
      ]);
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });

      await page.getByRole("button", { name: "Next month" }).click();
      await page.getByText("April 2027", { exact: true }).waitFor();
      assert.equal(await cell(page, "2027-04-01").getByRole("link", { name: /Blossom/ }).count(), 1, "across the spring change");
      assert.equal(await page.getByText(/Overdue by/).count(), 0, "overdue entries stand only in today's month");
      await page.getByRole("button", { name: "Today" }).click();
      await page.getByText("March 2027", { exact: true }).waitFor();
      await page.getByRole("button", { name: "Previous month" }).click();
      await page.getByText("February 2027", { exact: true }).waitFor();
      assert.equal(await page.locator("[data-day]").count(), 28, "February 2027: four weeks");
      assert.equal(await page.getByText(/^No publications this month\./).count(), 1);
      await page.getByRole("button", { name: "Today" }).click();

      await alpha.click();
      await page.waitForURL(`**/channels/${channels.Alpha.id}/videos/${channels.Alpha.videoId}/edit`);
    },
  ],
  [
    "below 640 px the month is a list of its days with all their entries",
    async (page, { origin, assert }) => {
      await setClock(page);
      await page.setViewportSize({ width: 600, height: 900 });
      try {
        await openApp(page, origin);
        const list = page.locator("ol");
        await list.getByRole("link").first().waitFor();
        assert.equal(await page.locator("[data-day]").first().isVisible(), false);
        assert.deepEqual(await list.getByRole("heading").allInnerTexts(), ["Wednesday 10 March", "Monday 15 March", "Saturday 20 March"]);
        const todayColour = await list.getByRole("heading").first().evaluate((node) => window.getComputedStyle(node).color);
        assert.equal(todayColour, "rgb(70, 95, 255)", "today's heading is in the brand colour");
        assert.equal(await list.locator("li", { hasText: "Saturday 20 March" }).getByRole("link").count(), 5);
      } finally {
        await page.setViewportSize({ width: 1280, height: 800 });
      }
    },
  ],
  [
    "the calendar, its day dialog and the narrow list in both languages and themes",
    async (page, { origin, assert, shots }) => {
      await setClock(page);
      for (const [lang, title, month, more, overdue] of [
        ["en", "Publishing calendar", "March 2027", "+2", "Overdue by 6 d."],
        ["uk", "Календар публікацій", "Березень 2027 р.", "+2", "Прострочено на 6 дн."],
      ]) {
        for (const theme of ["light", "dark"]) {
          await openApp(page, origin, { lang, theme });
          await calendarTitle(page, title).waitFor();
          await page.getByText(month, { exact: true }).waitFor();
          assert.ok(await cell(page, "2027-03-10").getByText(overdue).isVisible());
          await page.screenshot({ path: path.join(shots, `home-${lang}-${theme}.png`), fullPage: true });
          await cell(page, "2027-03-20").getByRole("button", { name: more }).click();
          await page.getByRole("dialog").waitFor();
          await page.screenshot({ path: path.join(shots, `home-day-${lang}-${theme}.png`) });
          await page.keyboard.press("Escape");
          await page.setViewportSize({ width: 600, height: 900 });
          await page.screenshot({ path: path.join(shots, `home-list-${lang}-${theme}.png`), fullPage: true });
          await page.setViewportSize({ width: 1280, height: 800 });
        }
      }
    },
  ],
];
