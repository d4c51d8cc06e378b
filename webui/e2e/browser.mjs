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
export async function serveApp(context, distDir) {
  const root = path.resolve(distDir);
  await context.route(`${APP_ORIGIN}/**`, async (route) => {
    const url = new URL(route.request().url());
    let file = path.join(root, decodeURIComponent(url.pathname));
    if (!file.startsWith(root + path.sep)) file = path.join(root, "index.html");
    let body;
    try {
      body = await readFile(file);
    } catch {
      file = path.join(root, "index.html");
      body = await readFile(file);
    }
    const type = TYPES[path.extname(file)] ?? "application/octet-stream";
    await route.fulfill({ status: 200, headers: { "Content-Type": type }, body });
  });
}
