// Transcription without the outside world, for flows that ask for the "uv" fake: the backend's
// own stand-ins (tests/transcribe/fakes: uv, nvidia-smi and a recogniser that answers from a
// plan) packed as the uv release that the backend downloads from the loopback fake.
import { execFile } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync } from "node:fs";
import { copyFile, mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const stubs = path.resolve(here, "../../tests/transcribe/fakes");
const ARCHIVE = "uv-x86_64-unknown-linux-gnu.tar.gz";
const planFile = (home) => path.join(home, "whisper-plan.json");

// The backend's environment: the stand-ins on its PATH and the recogniser's plan in its home.
// Debian's own Python has NumPy, which the worker needs.
export function transcriptionEnv(home) {
  return {
    PATH: `${path.join(stubs, "bin")}:${process.env.PATH}`,
    FAKE_UV_PYTHON: existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
    FAKE_UV_SITE: path.join(stubs, "site"),
    FAKE_NVIDIA_SMI: "fail",
    FAKE_WHISPER_PLAN: planFile(home),
  };
}

// What the recogniser hears: { segments: [[[word, start, end], ...], ...], hang?: true }.
export async function planRecognition(backend, plan) {
  await writeFile(planFile(backend.home), JSON.stringify(plan));
}

let release;

async function packRelease() {
  const scratch = await mkdtemp(path.join(tmpdir(), "morvane-e2e-uv-"));
  try {
    const inner = path.join(scratch, "uv-x86_64-unknown-linux-gnu");
    await mkdir(inner);
    await copyFile(path.join(stubs, "uv"), path.join(inner, "uv"));
    await writeFile(path.join(inner, "uvx"), "#!/bin/sh\n", { mode: 0o755 });
    const archive = path.join(scratch, ARCHIVE);
    await promisify(execFile)("tar", ["-czf", archive, "-C", scratch, "uv-x86_64-unknown-linux-gnu"]);
    const bytes = await readFile(archive);
    return { bytes, checksum: `${createHash("sha256").update(bytes).digest("hex")}  ${ARCHIVE}\n` };
  } finally {
    await rm(scratch, { recursive: true, force: true });
  }
}

// Answers the uv fake's requests as the release download does.
export async function serveUvRelease(fake) {
  release ??= packRelease();
  const { bytes, checksum } = await release;
  fake.respond = ({ path: asked }) => {
    if (asked === `/${ARCHIVE}`) return { headers: { "Content-Type": "application/gzip" }, body: bytes };
    if (asked === `/${ARCHIVE}.sha256`) return { headers: { "Content-Type": "text/plain" }, body: checksum };
    return { status: 404, body: "not found" };
  };
}
