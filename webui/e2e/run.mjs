// Browser flows against the built interface and the real backend; exits non-zero when a flow fails.
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { routeApi, startApiPipe, API_ORIGIN } from "./api-pipe.mjs";
import { launchBrowser, serveApp, APP_ORIGIN } from "./browser.mjs";
import { editorFlows } from "./editor-flows.mjs";
import { flows as appFlows } from "./flows.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.join(here, "..", "dist");
const harness = path.join(here, "..", "test-results", "harness");
const shots = path.join(here, "..", "test-results", "screenshots");
await mkdir(shots, { recursive: true });

const backend = await startApiPipe();
const browser = await launchBrowser();
browser.context.setDefaultTimeout(10_000);
await serveApp(browser.context, dist, harness);
const apiLog = await routeApi(browser.context, backend);
// The same shape as the window host's object; the calls are kept for the flows to inspect.
await browser.context.addInitScript((apiBase) => {
  window.__hostCalls = [];
  window.morvaneHost = {
    label: "main",
    apiBase,
    invoke(operation, args) {
      window.__hostCalls.push({ operation, args });
      return Promise.resolve(null);
    },
  };
}, API_ORIGIN + "/");

const flows = [...appFlows, ...editorFlows];
const env = { backend, apiLog, assert, shots, origin: APP_ORIGIN, api: API_ORIGIN };
let failed = 0;
const page = await browser.context.newPage();
// An uncaught error in the page fails the flow it happened in.
const pageErrors = [];
page.on("pageerror", (error) => pageErrors.push(error));
for (const [name, flow] of flows) {
  try {
    pageErrors.length = 0;
    await flow(page, env);
    if (pageErrors.length) throw pageErrors[0];
    console.log(`ok   ${name}`);
  } catch (error) {
    failed += 1;
    console.log(`FAIL ${name}\n${error?.stack ?? error}`);
    await page.screenshot({ path: path.join(shots, `failed-${flows.findIndex(([n]) => n === name)}.png`) }).catch(() => {});
  }
}
await page.close();
await browser.close();
await backend.stop();
console.log(`${flows.length - failed}/${flows.length} flows passed; screenshots in ${path.relative(process.cwd(), shots)}`);
process.exit(failed ? 1 : 0);
