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

// 0.1 s of 16-bit mono silence at 16 kHz.
export function silentWav(samples = 1600) {
  const wav = Buffer.alloc(44 + samples * 2);
  wav.write("RIFF", 0);
  wav.writeUInt32LE(36 + samples * 2, 4);
  wav.write("WAVEfmt ", 8);
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(16000, 24);
  wav.writeUInt32LE(32000, 28);
  wav.writeUInt16LE(2, 32);
  wav.writeUInt16LE(16, 34);
  wav.write("data", 36);
  wav.writeUInt32LE(samples * 2, 40);
  return wav;
}
