// Screenshots of a page in both interface languages and both themes.
import path from "node:path";
import { openApp } from "./helpers.mjs";

export const looks = [
  ["en", "light"],
  ["en", "dark"],
  ["uk", "light"],
  ["uk", "dark"],
];

// ready(page, lang) waits until the page is drawn (and may open what the picture shows); a
// dialog is shot as the window shows it, since the page under it does not scroll.
export async function shootEveryLook(page, { origin, shots }, name, at, ready, { fullPage = true } = {}) {
  for (const [lang, theme] of looks) {
    await openApp(page, origin, { lang, theme, at });
    await ready(page, lang);
    await shootLook(page, shots, `${name}-${lang}-${theme}.png`, { fullPage });
  }
}

// The page from its top. The header sticks there: a scrolled page would show it over the middle,
// and headless Chromium draws a WebGL canvas (the editor's preview) that the header partly covers
// short by the covered height, leaving the rest of the canvas's box blank in the picture.
export async function shootLook(page, shots, file, { fullPage = true } = {}) {
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path: path.join(shots, file), fullPage });
}

// The text under a field, found through the ids that tie it to the field.
export function messageOf(field) {
  return field.evaluate((element) => {
    const id = element.getAttribute("aria-describedby");
    return (id && document.getElementById(id)?.textContent) || "";
  });
}
