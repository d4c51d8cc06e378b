// Browser flows against the built interface and the real backend; exits non-zero when a flow
// fails. Every file in flows/ runs in a Node process of its own, with its own browser,
// backend, browser profile, host object and the loopback fakes it names; its flows run in
// order on one page. Files run side by side (MORVANE_E2E_JOBS at a time, by default half the
// cores, at least 2 and at most 4), the longest of the last run first; each file's lines are
// printed together once it ends.
//   node e2e/run.mjs [name ...]   only the flow files whose names are given
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdir, readFile, readdir, writeFile } from "node:fs/promises";
import { availableParallelism } from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { routeApi, startApiPipe, API_ORIGIN } from "./api-pipe.mjs";
import { launchBrowser, newContext, serveApp, APP_ORIGIN } from "./browser.mjs";
import { installHost } from "./host.mjs";
import { startLoopback } from "./loopback.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
// The interface's build: the one `npm run e2e` makes, or the program's own (scripts/test).
const dist = process.env.MORVANE_WEBUI_DIST ?? path.join(here, "..", "dist");
const results = path.join(here, "..", "test-results");
const harness = path.join(results, "harness");
const shots = path.join(results, "screenshots");
const timesFile = path.join(results, "flow-times.json");
// A file's own process is started with this before the file's name.
const ONE_FILE = "--one-file";

// One flow file from start to end: what it printed, and how many of its flows passed and failed.
async function runFile(browser, file) {
  const name = path.basename(file, ".mjs");
  const lines = [];
  let passed = 0;
  let failed = 0;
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
    // A limit that catches a hang, not a busy machine, where one step can take many seconds.
    context.setDefaultTimeout(30_000);
    await serveApp(context, dist, harness);
    const apiLog = await routeApi(context, backend);
    const host = await installHost(context, API_ORIGIN + "/");
    const env = { backend, apiLog, assert, shots, origin: APP_ORIGIN, api: API_ORIGIN, host, fakes };

    const page = await context.newPage();
    // An uncaught error in the page fails the flow it happened in.
    const pageErrors = [];
    page.on("pageerror", (error) => pageErrors.push(error));
    for (const [index, [title, flow]] of suite.flows.entries()) {
      const flowStarted = Date.now();
      const took = () => `(${((Date.now() - flowStarted) / 1000).toFixed(1)} s)`;
      try {
        pageErrors.length = 0;
        host.reset();
        for (const fake of Object.values(fakes)) fake.reset();
        await flow(page, env);
        if (pageErrors.length) throw pageErrors[0];
        passed += 1;
        lines.push(`ok   ${name}: ${title} ${took()}`);
      } catch (error) {
        failed += 1;
        lines.push(`FAIL ${name}: ${title} ${took()}\n${error?.stack ?? error}`);
        await page.screenshot({ path: path.join(shots, `failed-${name}-${index}.png`) }).catch(() => {});
      }
    }
  } catch (error) {
    failed += 1;
    lines.push(`FAIL ${name}: could not run its flows\n${error?.stack ?? error}`);
  } finally {
    await context?.close();
    try {
      await backend?.stop();
    } catch (error) {
      failed += 1;
      lines.push(`FAIL ${name}: ${error.message}`);
    }
    for (const fake of Object.values(fakes)) await fake.close();
  }
  return { lines, passed, failed };
}

// One file in this process, run by the process that schedules them all: its lines, then a
// last line with its counts for that process to read.
async function runOneFile(file) {
  const browser = await launchBrowser();
  const outcome = await runFile(browser, file);
  await browser.close();
  console.log(outcome.lines.join("\n"));
  console.log(JSON.stringify({ passed: outcome.passed, failed: outcome.failed }));
  process.exit(outcome.failed ? 1 : 0);
}

// A file in a process of its own, so that one file's work in Node (answers routed to the
// backend, big bodies in base64) never holds up the browser driving of another.
function runInOwnProcess(file) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [fileURLToPath(import.meta.url), ONE_FILE, file], {
      stdio: ["ignore", "pipe", "inherit"],
    });
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.on("close", (code, signal) => {
      const lines = output.trimEnd().split("\n");
      let counts;
      try {
        counts = JSON.parse(lines.at(-1));
        lines.pop();
      } catch {
        counts = { passed: 0, failed: 1 };
        lines.push(`FAIL ${path.basename(file, ".mjs")}: its process ended (${code ?? signal}) without its counts`);
      }
      resolve({ lines, ...counts });
    });
  });
}

if (process.argv[2] === ONE_FILE) await runOneFile(process.argv[3]);

await mkdir(shots, { recursive: true });
const wanted = process.argv.slice(2);
const lastTimes = JSON.parse(await readFile(timesFile, "utf8").catch(() => "{}"));
const files = (await readdir(path.join(here, "flows")))
  .filter((file) => file.endsWith(".mjs") && (!wanted.length || wanted.includes(path.basename(file, ".mjs"))))
  .sort((a, b) => (lastTimes[b] ?? 0) - (lastTimes[a] ?? 0) || a.localeCompare(b));
// A file mostly waits on its page and backend (two files side by side took 0.4 of a core between
// them), so even two cores run two.
const defaultJobs = Math.min(4, Math.max(2, Math.floor(availableParallelism() / 2)));
const jobs = Math.max(1, Number(process.env.MORVANE_E2E_JOBS) || defaultJobs);

const started = Date.now();
const times = { ...lastTimes };
let passed = 0;
let failed = 0;
const queue = [...files];
await Promise.all(
  Array.from({ length: Math.min(jobs, files.length) }, async () => {
    for (let file = queue.shift(); file; file = queue.shift()) {
      const fileStarted = Date.now();
      const outcome = await runInOwnProcess(file);
      times[file] = Date.now() - fileStarted;
      passed += outcome.passed;
      failed += outcome.failed;
      console.log(`${outcome.lines.join("\n")}\n     ${file} took ${(times[file] / 1000).toFixed(1)} s`);
    }
  }),
);
await writeFile(timesFile, JSON.stringify(times, null, 2) + "\n");

const seconds = ((Date.now() - started) / 1000).toFixed(1);
console.log(`${files.length} flow files in ${seconds} s, ${jobs} at a time; screenshots in ${path.relative(process.cwd(), shots)}`);
console.log(`flows: ${passed} passed, ${failed} failed`);
process.exit(failed || !files.length ? 1 : 0);
