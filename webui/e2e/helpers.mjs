// What the flows share: opening the app in a language and theme, waiting, and setting the
// backend up through its API.

export async function openApp(page, origin, { lang = "en", theme = "light", at = "/" } = {}) {
  await page.goto(origin + "/");
  await page.evaluate(
    ([lang, theme]) => {
      localStorage.setItem("lang", lang);
      localStorage.setItem("theme", theme);
    },
    [lang, theme],
  );
  await page.goto(origin + at);
  await page.locator("header").waitFor();
}

export async function until(what, check, timeout = 15_000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The agreement accepted through the API, for flows that are not about the gate.
export async function acceptAgreement(backend) {
  const { value } = await backend.json("GET", "/settings");
  const accepted = await backend.json("PUT", "/settings/eula", { version: value.eulaVersion });
  if (accepted.status !== 204) throw new Error(`accepting the agreement answered ${accepted.status}`);
}
