// The frame and the agreement gate. The flows run in order on one page and one backend: the
// agreement is still open for the first ones and accepted from the accepting flow on.
import path from "node:path";
import { openApp, until } from "../helpers.mjs";

const SUPPORT_URL = "https://ko-fi.com/morvane";

function gate(page, title) {
  return page.getByRole("dialog", { name: title });
}

async function settledGate(page, title) {
  const dialog = gate(page, title);
  await dialog.waitFor();
  // The agreement text has arrived (or failed) once the loading line is gone.
  await dialog.locator("p", { hasText: /Loading the agreement|Завантаження угоди/ }).waitFor({ state: "detached" });
  return dialog;
}

export const flows = [
  [
    "the gate covers the interface until accepted; Quit asks the host to close the window",
    async (page, { origin, assert, host }) => {
      await openApp(page, origin);
      const dialog = await settledGate(page, "License agreement");
      assert.ok(await dialog.getByText("Version of 2026-10-20.2").isVisible());
      const text = dialog.locator(".custom-scrollbar");
      assert.ok((await text.innerText()).length > 200, "the agreement text is shown");
      const accept = dialog.getByRole("button", { name: "Accept" });
      assert.ok(await accept.isDisabled());
      await dialog.getByRole("button", { name: "Quit" }).click();
      await until("the close call", () => host.calls.length);
      assert.deepEqual(host.calls, [{ operation: "closeWindow", args: { label: "main" } }]);
      assert.ok(await dialog.isVisible(), "Quit leaves the gate to the host");
    },
  ],
  [
    "the gate in both languages and both themes",
    async (page, { origin, assert, shots }) => {
      for (const [lang, title, check] of [
        ["en", "License agreement", "I have read the agreement and accept its terms"],
        ["uk", "Ліцензійна угода", "Я прочитав(ла) угоду й приймаю її умови"],
      ]) {
        for (const theme of ["light", "dark"]) {
          await openApp(page, origin, { lang, theme });
          const dialog = await settledGate(page, title);
          assert.ok(await dialog.getByText(check).isVisible());
          // The text is asked for only after the backend has taken the page's language.
          const cyrillic = /[А-Яа-яІіЇїЄєҐґ]{4}/.test(await dialog.locator(".custom-scrollbar").innerText());
          assert.equal(cyrillic, lang === "uk", "the agreement comes in the page's language");
          assert.equal(await page.evaluate(() => document.documentElement.className), theme === "dark" ? "dark" : "");
          await page.screenshot({ path: path.join(shots, `gate-${lang}-${theme}.png`) });
        }
      }
    },
  ],
  [
    "accepting the agreement removes the gate for good",
    async (page, { origin, assert, backend, apiLog }) => {
      await openApp(page, origin);
      const dialog = await settledGate(page, "License agreement");
      await dialog.getByRole("checkbox", { name: "I have read the agreement and accept its terms" }).check();
      await dialog.getByRole("button", { name: "Accept" }).click();
      await dialog.waitFor({ state: "detached" });
      const put = apiLog.filter((entry) => entry.method === "PUT" && entry.uri === "/settings/eula").at(-1);
      assert.deepEqual({ status: put.status, body: JSON.parse(put.body) }, { status: 204, body: { version: "2026-10-20.2" } });
      assert.equal((await backend.json("GET", "/settings")).value.eulaAccepted, true);

      const settingsReads = apiLog.filter((entry) => entry.uri === "/settings").length;
      const textReads = apiLog.filter((entry) => entry.uri === "/legal/eula").length;
      await page.reload();
      await until("the settings read after the reload", () => apiLog.filter((e) => e.uri === "/settings" && e.status).length > settingsReads);
      await page.waitForTimeout(200);
      assert.equal(await page.getByRole("dialog").count(), 0);
      assert.equal(apiLog.filter((entry) => entry.uri === "/legal/eula").length, textReads, "no agreement text is asked for");
    },
  ],
  [
    "switching the language reaches the backend",
    async (page, { origin, assert, backend, apiLog }) => {
      await openApp(page, origin, { lang: "en" });
      await until("the start-up language request", () => apiLog.some((e) => e.uri === "/settings/language" && e.status === 204));
      assert.equal((await backend.json("GET", "/settings")).value.language, "en");

      const before = apiLog.length;
      await page.getByRole("button", { name: "Language: English" }).click();
      await page.getByRole("listbox", { name: "Language" }).getByRole("option", { name: "Українська" }).click();
      await page.getByRole("navigation", { name: "Головне меню" }).getByRole("link", { name: "Головна" }).waitFor();
      assert.equal(await page.evaluate(() => document.documentElement.lang), "uk");
      assert.equal(await page.evaluate(() => localStorage.getItem("lang")), "uk");
      const sent = await until("the language request", () =>
        apiLog.slice(before).find((e) => e.uri === "/settings/language" && e.status),
      );
      assert.deepEqual({ method: sent.method, status: sent.status, body: JSON.parse(sent.body) }, { method: "PUT", status: 204, body: { language: "uk" } });
      assert.equal((await backend.json("GET", "/settings")).value.language, "uk");
      const eula = (await backend.json("GET", "/legal/eula")).value.text;
      assert.match(eula, /[А-Яа-яІіЇїЄєҐґ]{4}/, "the backend now writes Ukrainian");
    },
  ],
  [
    "the shell in both languages and both themes; the theme toggle is kept",
    async (page, { origin, assert, shots }) => {
      for (const [lang, home, dark, light] of [
        ["en", "Home", "Dark theme", "Light theme"],
        ["uk", "Головна", "Темна тема", "Світла тема"],
      ]) {
        for (const theme of ["light", "dark"]) {
          await openApp(page, origin, { lang, theme });
          await page.getByRole("link", { name: home, exact: true }).waitFor();
          await page.getByRole("button", { name: theme === "dark" ? light : dark }).waitFor();
          await page.screenshot({ path: path.join(shots, `shell-${lang}-${theme}.png`) });
        }
      }
      await openApp(page, origin, { lang: "en", theme: "light" });
      await page.getByRole("button", { name: "Dark theme" }).click();
      await page.getByRole("button", { name: "Light theme" }).waitFor();
      assert.equal(await page.evaluate(() => localStorage.getItem("theme")), "dark");
      await page.reload();
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), true);

      await page.getByRole("button", { name: "Language: English" }).click();
      await page.screenshot({ path: path.join(shots, "shell-language-menu.png") });
      await page.keyboard.press("Escape");
      assert.equal(await page.getByRole("listbox").count(), 0);

      await page.setViewportSize({ width: 420, height: 800 });
      await page.getByRole("button", { name: "Menu" }).click();
      await page.locator("#mobile-menu").waitFor();
      await page.screenshot({ path: path.join(shots, "shell-narrow-menu.png") });
      await page.setViewportSize({ width: 1280, height: 800 });
    },
  ],
  [
    "the support link goes to the host, not the web view",
    async (page, { origin, assert, host }) => {
      await openApp(page, origin);
      const before = page.url();
      await page.getByRole("link", { name: "Support the project on Ko-fi" }).click();
      await until("the open call", () => host.calls.length);
      assert.deepEqual(host.calls, [{ operation: "openAddress", args: { url: SUPPORT_URL } }]);
      assert.equal(page.url(), before);
    },
  ],
  [
    "an unknown address shows the 404 page inside the layout",
    async (page, { origin, assert, shots }) => {
      for (const at of ["/no/such/page", "/channels/some-channel"]) {
        await openApp(page, origin, { at });
        await page.getByRole("heading", { name: "Page not found" }).waitFor();
        assert.ok(await page.getByRole("link", { name: "Morvane — home" }).isVisible());
      }
      await page.screenshot({ path: path.join(shots, "not-found-en-light.png") });
      await page.getByRole("link", { name: "Go home" }).click();
      await page.waitForURL(origin + "/");
      // The address changes before the home page's loader has ended; the 404 page stays until then.
      await page.getByRole("heading", { name: "Page not found" }).waitFor({ state: "detached" });
    },
  ],
];
