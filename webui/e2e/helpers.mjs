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

// The editor's pictures: the preview draws one a few frames after it has arrived, as the
// timeline's copy has. Wait for the laid-out clips first: with none, this holds at once.
export async function editorPictures(page) {
  const pictures = page.locator("[data-clip] img");
  await until("the pictures", () => pictures.evaluateAll((all) => all.every((picture) => picture.naturalWidth > 0)), 60_000);
  await page.evaluate(async () => {
    for (let frame = 0; frame < 10; frame += 1) await new Promise((done) => window.requestAnimationFrame(done));
  });
}

// The agreement accepted through the API, for flows that are not about the gate.
export async function acceptAgreement(backend) {
  const { value } = await backend.json("GET", "/settings");
  const accepted = await backend.json("PUT", "/settings/eula", { version: value.eulaVersion });
  if (accepted.status !== 204) throw new Error(`accepting the agreement answered ${accepted.status}`);
}

// A drop from the desktop as the window host delivers it: dragenter, dragover and drop at the
// drop point (the middle of `locator`), carrying the files, with no dragleave.
// files: [{ name, type, bytes: Buffer }]
export async function dropFromDesktop(page, locator, files) {
  const box = await locator.boundingBox();
  const point = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const sent = files.map(({ name, type, bytes }) => ({ name, type, data: [...bytes] }));
  await page.evaluate(
    ({ point, sent }) => {
      const transfer = new window.DataTransfer();
      for (const file of sent) transfer.items.add(new window.File([new Uint8Array(file.data)], file.name, { type: file.type }));
      const target = document.elementFromPoint(point.x, point.y) ?? document.body;
      for (const type of ["dragenter", "dragover", "drop"]) {
        const event = new window.DragEvent(type, { bubbles: true, cancelable: true, composed: true, clientX: point.x, clientY: point.y });
        Object.defineProperty(event, "dataTransfer", { value: transfer });
        target.dispatchEvent(event);
      }
    },
    { point, sent },
  );
}
