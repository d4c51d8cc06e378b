// Runs the browser flows against the built interface; exits non-zero when any flow fails.
import { launchBrowser, serveApp, APP_ORIGIN } from "./browser.mjs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.join(here, "..", "dist");

const flows = [
  [
    "shows the product name",
    async (page) => {
      await page.goto(APP_ORIGIN + "/");
      await page.getByText("Morvane").first().waitFor();
    },
  ],
];

const browser = await launchBrowser();
await serveApp(browser.context, dist);
let failed = 0;
for (const [name, flow] of flows) {
  const page = await browser.context.newPage();
  try {
    await flow(page);
    console.log(`ok   ${name}`);
  } catch (error) {
    failed += 1;
    console.log(`FAIL ${name}\n${error?.stack ?? error}`);
  } finally {
    await page.close();
  }
}
await browser.close();
console.log(`${flows.length - failed}/${flows.length} flows passed`);
process.exit(failed ? 1 : 0);
