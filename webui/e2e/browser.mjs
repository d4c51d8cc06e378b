// Starts Debian's Chromium and serves the built interface at http://app.localhost.
import { chromium } from "playwright-core";
import { readFile } from "node:fs/promises";
import path from "node:path";

export const APP_ORIGIN = "http://app.localhost";

const FLAGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".woff2": "font/woff2",
  ".json": "application/json",
};

export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.MORVANE_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: FLAGS,
  });
}

// A fresh profile for each flow file: its own storage, routes and host object; `options` are
// the flow file's own context options (a time zone, say).
export function newContext(browser, options = {}) {
  return browser.newContext({ viewport: { width: 1280, height: 800 }, ...options });
}

// Like the host's asset scheme: a known file is served as is, any other path gets index.html.
// Further folders (the test harness) are looked in after the first.
export async function serveApp(context, distDir, ...moreDirs) {
  const roots = [distDir, ...moreDirs].map((dir) => path.resolve(dir));
  await context.route(`${APP_ORIGIN}/**`, async (route) => {
    const url = new URL(route.request().url());
    const name = decodeURIComponent(url.pathname);
    let file;
    let body;
    for (const root of roots) {
      const candidate = path.join(root, name);
      if (!candidate.startsWith(root + path.sep)) continue;
      body = await readFile(candidate).catch(() => undefined);
      if (body) {
        file = candidate;
        break;
      }
    }
    if (!body) {
      file = path.join(roots[0], "index.html");
      body = await readFile(file);
    }
    const type = TYPES[path.extname(file)] ?? "application/octet-stream";
    await route.fulfill({ status: 200, headers: { "Content-Type": type }, body });
  });
}
