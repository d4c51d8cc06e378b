// Runs the real backend through morvane-api-pipe (one JSON request per line in, one answer per line out).
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdtemp, mkdir, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

export const API_ORIGIN = "http://api.test";

const here = path.dirname(fileURLToPath(import.meta.url));

// The pipe of the build that scripts/test makes, unless MORVANE_API_PIPE names another one.
export function pipePath() {
  if (process.env.MORVANE_API_PIPE) return path.resolve(process.env.MORVANE_API_PIPE);
  const build = process.env.MORVANE_BUILD_DIR ?? path.resolve(here, "../../build");
  return path.join(build, "bin", "morvane-api-pipe");
}

function jsonOf(answer) {
  const text = answer.body.toString("utf8");
  return { status: answer.status, value: text ? JSON.parse(text) : undefined };
}

// The pipe's options that point an outside service at a loopback fake (loopback.mjs).
export const SERVICE_OPTIONS = { elevenlabs: "--elevenlabs-base", uv: "--uv-base" };

// services: { elevenlabs?: url, uv?: url }; extraEnv: variables for the backend, or a function
// of its home folder that gives them (the stand-ins of outside programs read theirs there).
export async function startApiPipe(services = {}, extraEnv = {}) {
  const program = pipePath();
  if (!existsSync(program)) {
    throw new Error(`${program} is missing: build it first (scripts/build), or point MORVANE_API_PIPE at one`);
  }
  const home = await mkdtemp(path.join(tmpdir(), "morvane-e2e-home-"));
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: path.join(home, "data"),
    XDG_CONFIG_HOME: path.join(home, "config"),
  };
  delete env.MORVANE_CONFIG_DIR;
  Object.assign(env, typeof extraEnv === "function" ? extraEnv(home) : extraEnv);
  await mkdir(env.XDG_DATA_HOME, { recursive: true });
  await mkdir(env.XDG_CONFIG_HOME, { recursive: true });

  const args = ["--base-url", API_ORIGIN];
  for (const [service, url] of Object.entries(services)) {
    if (!SERVICE_OPTIONS[service]) throw new Error(`no pipe option for the service ${service}`);
    args.push(SERVICE_OPTIONS[service], url);
  }
  const child = spawn(program, args, { env, stdio: ["pipe", "pipe", "inherit"] });
  const waiting = new Map();
  let nextId = 1;
  let exited = null;
  const exit = new Promise((resolve) => {
    child.on("exit", (code, signal) => {
      exited = { code, signal };
      for (const { reject } of waiting.values()) reject(new Error(`api pipe exited (${code ?? signal})`));
      waiting.clear();
      resolve(exited);
    });
  });
  child.on("error", (error) => {
    for (const { reject } of waiting.values()) reject(error);
    waiting.clear();
  });
  createInterface({ input: child.stdout }).on("line", (line) => {
    if (!line.trim()) return;
    const answer = JSON.parse(line);
    const entry = waiting.get(answer.id);
    if (!entry) return;
    waiting.delete(answer.id);
    // A file that failed midway: its bytes are short and must not pass as the whole file.
    if (answer.error) {
      entry.reject(new Error(answer.error));
      return;
    }
    entry.resolve({
      status: answer.status,
      headers: answer.headers ?? [],
      body: Buffer.from(answer.body_b64 ?? "", "base64"),
    });
  });

  return {
    home,
    // { method, uri, headers: [[name, value]], body?: Buffer } -> { status, headers, body: Buffer }
    request({ method, uri, headers = [], body }) {
      if (exited) return Promise.reject(new Error("api pipe has exited"));
      const id = nextId++;
      const line = { id, method, uri, headers };
      if (body && body.length) line.body_b64 = Buffer.from(body).toString("base64");
      return new Promise((resolve, reject) => {
        waiting.set(id, { resolve, reject });
        child.stdin.write(JSON.stringify(line) + "\n");
      });
    },
    async json(method, uri, value) {
      const body = value === undefined ? undefined : Buffer.from(JSON.stringify(value));
      const headers = body ? [["Content-Type", "application/json"]] : [];
      return jsonOf(await this.request({ method, uri, headers, body }));
    },
    // A multipart form as the interface's forms send it: a field is a text, or a file
    // { filename, type, data: Buffer }.
    async form(method, uri, fields) {
      const boundary = "----MorvaneE2eBoundary";
      const parts = [];
      for (const [name, value] of Object.entries(fields)) {
        const disposition = `--${boundary}\r\nContent-Disposition: form-data; name="${name}"`;
        if (typeof value === "string") {
          parts.push(Buffer.from(`${disposition}\r\n\r\n${value}\r\n`));
        } else {
          parts.push(Buffer.from(`${disposition}; filename="${value.filename}"\r\nContent-Type: ${value.type}\r\n\r\n`));
          parts.push(value.data, Buffer.from("\r\n"));
        }
      }
      parts.push(Buffer.from(`--${boundary}--\r\n`));
      const headers = [["Content-Type", `multipart/form-data; boundary=${boundary}`]];
      return jsonOf(await this.request({ method, uri, headers, body: Buffer.concat(parts) }));
    },
    async stop() {
      if (!exited) child.stdin.end();
      const result = await exit;
      await rm(home, { recursive: true, force: true });
      if (result.code !== 0) throw new Error(`api pipe ended with ${result.code ?? result.signal}`);
    },
  };
}

// Forwards the page's calls to http://api.test to the backend and keeps a log of them.
export async function routeApi(context, backend) {
  const log = [];
  await context.route(`${API_ORIGIN}/**`, async (route) => {
    const request = route.request();
    const url = new URL(request.url());
    const headers = Object.entries(await request.allHeaders()).filter(([name]) => !name.startsWith(":"));
    const body = request.postDataBuffer() ?? undefined;
    const entry = {
      method: request.method(),
      uri: url.pathname + url.search,
      range: request.headers().range,
      body: body?.toString("utf8") ?? "",
    };
    log.push(entry);
    try {
      const answer = await backend.request({ method: entry.method, uri: entry.uri, headers, body });
      entry.status = answer.status;
      const answerHeaders = {};
      for (const [name, value] of answer.headers) {
        answerHeaders[name] = name in answerHeaders ? `${answerHeaders[name]}, ${value}` : value;
      }
      await route.fulfill({ status: answer.status, headers: answerHeaders, body: answer.body });
    } catch (error) {
      entry.status = "failed";
      console.log(`api forwarding failed for ${entry.method} ${entry.uri}: ${error.message}`);
      await route.abort("failed");
    }
  });
  return log;
}
