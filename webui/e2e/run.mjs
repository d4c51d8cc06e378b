// Browser flows against the built interface and the real backend; exits non-zero when a flow
// fails. Every file in flows/ gets its own backend, browser profile, host object and the
// loopback fakes it names; its flows run in order on one page.
//   node e2e/run.mjs [name ...]   only the flow files whose names are given
import assert from "node:assert/strict";
import { mkdir, readdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { routeApi, startApiPipe, API_ORIGIN } from "./api-pipe.mjs";
import { launchBrowser, newContext, serveApp, APP_ORIGIN } from "./browser.mjs";
import { installHost } from "./host.mjs";
import { startLoopback } from "./loopback.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.join(here, "..", "dist");
const harness = path.join(here, "..", "test-results", "harness");
const shots = path.join(here, "..", "test-results", "screenshots");
await mkdir(shots, { recursive: true });

const wanted = process.argv.slice(2);
const files = (await readdir(path.join(here, "flows")))
  .filter((file) => file.endsWith(".mjs") && (!wanted.length || wanted.includes(path.basename(file, ".mjs"))))
  .sort();

const browser = await launchBrowser();
let passed = 0;
let failed = 0;

for (const file of files) {
  const name = path.basename(file, ".mjs");
  // export const flows = [[title, async (page, env) => {...}], ...]; export const fakes = ["elevenlabs", "uv"];
  // export const context = { timezoneId: "Europe/Kyiv" }; export const backendEnv = (home) => ({ ... })
  const suite = await import(pathToFileURL(path.join(here, "flows", file)).href);
  const fakes = {};
  let backend;
  let context;
  try {
    for (const service of suite.fakes ?? []) fakes[service] = await startLoopback(service);
    const services = Object.fromEntries(Object.entries(fakes).map(([service, fake]) => [service, fake.url]));
    backend = await startApiPipe(services, suite.backendEnv);
    context = await newContext(browser, suite.context);
    context.setDefaultTimeout(10_000);
    await serveApp(context, dist, harness);
    const apiLog = await routeApi(context, backend);
    const host = await installHost(context, API_ORIGIN + "/");
    const env = { backend, apiLog, assert, shots, origin: APP_ORIGIN, api: API_ORIGIN, host, fakes };

    const page = await context.newPage();
    // An uncaught error in the page fails the flow it happened in.
    const pageErrors = [];
    page.on("pageerror", (error) => pageErrors.push(error));
    for (const [index, [title, flow]] of suite.flows.entries()) {
      try {
        pageErrors.length = 0;
        host.reset();
        for (const fake of Object.values(fakes)) fake.reset();
        await flow(page, env);
        if (pageErrors.length) throw pageErrors[0];
        passed += 1;
        console.log(`ok   ${name}: ${title}`);
      } catch (error) {
        failed += 1;
        console.log(`FAIL ${name}: ${title}\n${error?.stack ?? error}`);
        await page.screenshot({ path: path.join(shots, `failed-${name}-${index}.png`) }).catch(() => {});
      }
    }
  } catch (error) {
    failed += 1;
    console.log(`FAIL ${name}: could not run its flows\n${error?.stack ?? error}`);
  } finally {
    await context?.close();
    try {
      await backend?.stop();
    } catch (error) {
      failed += 1;
      console.log(`FAIL ${name}: ${error.message}`);
    }
    for (const fake of Object.values(fakes)) await fake.close();
  }
}

await browser.close();
console.log(`${passed}/${passed + failed} flows passed; screenshots in ${path.relative(process.cwd(), shots)}`);
process.exit(failed || !files.length ? 1 : 0);
