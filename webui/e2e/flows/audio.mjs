// The audio step against the real backend: uploads chosen and dropped, players, the join
// checked on disk, deletes, the voice-over against the ElevenLabs fake, and transcriptions run
// by the backend's stand-ins for uv and the recogniser.
import { mkdir, readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { elevenLabsService } from "../fake-elevenlabs.mjs";
import { planRecognition, serveUvRelease, transcriptionEnv } from "../fake-uv.mjs";
import { acceptAgreement, dropFromDesktop, openApp, until } from "../helpers.mjs";

export const fakes = ["elevenlabs", "uv"];
export const backendEnv = transcriptionEnv;

const MERGED = "Обʼєднане аудіо.wav";

// A PCM WAV of `frames` frames, every sample at `level` (-1..1).
function wav({ rate, channels, frames, bits = 16, level = 0.25 }) {
  const bytes = bits / 8;
  const data = frames * channels * bytes;
  const file = Buffer.alloc(44 + data);
  file.write("RIFF", 0);
  file.writeUInt32LE(36 + data, 4);
  file.write("WAVEfmt ", 8);
  file.writeUInt32LE(16, 16);
  file.writeUInt16LE(1, 20);
  file.writeUInt16LE(channels, 22);
  file.writeUInt32LE(rate, 24);
  file.writeUInt32LE(rate * channels * bytes, 28);
  file.writeUInt16LE(channels * bytes, 32);
  file.writeUInt16LE(bits, 34);
  file.write("data", 36);
  file.writeUInt32LE(data, 40);
  for (let at = 44; at < file.length; at += bytes) {
    if (bits === 8) file.writeUInt8(128 + Math.round(level * 127), at);
    else file.writeInt16LE(Math.round(level * 32767), at);
  }
  return file;
}

// 0.5 s of mono at 16 kHz is 22,050 frames at 44.1 kHz; 0.25 s of stereo at 44.1 kHz 11,025.
const monoTake = { name: "take 1.wav", type: "audio/wav", bytes: wav({ rate: 16000, channels: 1, frames: 8000 }) };
const stereoTake = { name: "take 2.wav", type: "audio/wav", bytes: wav({ rate: 44100, channels: 2, frames: 11025, level: -0.5 }) };
const longTake = { name: "long take.wav", type: "audio/wav", bytes: wav({ rate: 16000, channels: 1, frames: 48000 }) };
const droppedTake = { name: "dropped.wav", type: "audio/wav", bytes: wav({ rate: 44100, channels: 1, frames: 4410 }) };

async function makeVideo(backend, { script = "Hello world. Second line.", transcript } = {}) {
  const folder = path.join(backend.home, "channels");
  await mkdir(folder, { recursive: true });
  await backend.json("PUT", "/settings", { baseFolder: folder });
  const channel = await backend.form("POST", "/channels", { name: `Audio ${Math.random().toString(36).slice(2, 8)}` });
  const video = await backend.form("POST", `/channels/${channel.value.id}/videos`, { title: "Voice" });
  const base = `/channels/${channel.value.id}/videos/${video.value.id}`;
  const fields = { title: "Voice", script };
  if (transcript !== undefined) fields.transcript = transcript;
  await backend.form("PATCH", base, fields);
  return { channelId: channel.value.id, base, page: `/channels/${channel.value.id}/videos/${video.value.id}/edit?tab=audio` };
}

// Stores a file as a track the way the step's upload does, past the page's own checks.
async function storeTrack(backend, base, { name, bytes }) {
  const boundary = "----MorvaneE2eAudio";
  const head = `--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="${name}"\r\nContent-Type: audio/wav\r\n\r\n`;
  const body = Buffer.concat([Buffer.from(head), bytes, Buffer.from(`\r\n--${boundary}--\r\n`)]);
  const answer = await backend.request({
    method: "POST",
    uri: `${base}/audio`,
    headers: [["Content-Type", `multipart/form-data; boundary=${boundary}`]],
    body,
  });
  if (answer.status !== 201) throw new Error(`storing ${name} answered ${answer.status}`);
  return JSON.parse(answer.body.toString("utf8"));
}

async function findFile(folder, name) {
  for (const entry of await readdir(folder, { withFileTypes: true })) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) {
      const found = await findFile(full, name);
      if (found) return found;
    } else if (entry.name === name) return full;
  }
  return null;
}

function readWavHeader(bytes) {
  return {
    riff: bytes.toString("latin1", 0, 4),
    riffSize: bytes.readUInt32LE(4),
    format: bytes.readUInt16LE(20),
    channels: bytes.readUInt16LE(22),
    rate: bytes.readUInt32LE(24),
    bits: bytes.readUInt16LE(34),
    dataSize: bytes.readUInt32LE(40),
  };
}

async function open(page, origin, made, options = {}) {
  await openApp(page, origin, { at: made.page, ...options });
  const panel = page.locator("#panel-audio");
  await panel.waitFor();
  return panel;
}

const trackRows = (panel) => panel.getByRole("listitem").filter({ has: panel.page().getByRole("button", { name: "Delete" }) });
const requests = (apiLog, method, pattern) => apiLog.filter((entry) => entry.method === method && pattern.test(entry.uri));
const answerDialog = async (page, button) => {
  const dialog = page.getByRole("dialog");
  await dialog.waitFor();
  const text = await dialog.innerText();
  await dialog.getByRole("button", { name: button, exact: true }).click();
  await dialog.waitFor({ state: "detached" });
  return text;
};

let shared;

export const flows = [
  [
    "chosen files are checked before any request and sent one by one; a refused file leaves its message",
    async (page, { origin, assert, backend, apiLog }) => {
      await acceptAgreement(backend);
      shared = await makeVideo(backend);
      const panel = await open(page, origin, shared);
      await panel.getByText("No audio yet.").waitFor();
      await panel.locator('input[type="file"]').setInputFiles([
        { name: "fake.mp3", mimeType: "audio/mpeg", buffer: Buffer.from("<html><body>not audio</body></html>") },
        { name: monoTake.name, mimeType: monoTake.type, buffer: monoTake.bytes },
        { name: "empty.mp3", mimeType: "audio/mpeg", buffer: Buffer.alloc(0) },
        { name: "notes.txt", mimeType: "text/plain", buffer: Buffer.from("text") },
        { name: stereoTake.name, mimeType: stereoTake.type, buffer: stereoTake.bytes },
      ]);
      await panel.getByText("take 2", { exact: true }).waitFor();
      const errors = await panel.getByRole("alert").innerText();
      assert.match(errors, /“fake\.mp3”: the file contents do not match an audio format\./);
      assert.match(errors, /“empty\.mp3” is empty\./);
      assert.match(errors, /“notes\.txt”: unsupported extension\./);
      assert.equal(requests(apiLog, "POST", /\/audio$/).length, 2);
      assert.equal(await trackRows(panel).count(), 2);
      const names = await trackRows(panel).locator("span[title]").allInnerTexts();
      assert.deepEqual(names, ["take 1", "take 2"]);
      assert.match(await page.locator("#tab-audio").innerText(), /2/);
    },
  ],
  [
    "a desktop drop arrives as the host delivers it, ends the highlight and is uploaded",
    async (page, { origin, assert, apiLog }) => {
      apiLog.length = 0;
      const panel = await open(page, origin, shared);
      const zone = panel.getByText("Drop audio files here or").locator("..");
      await dropFromDesktop(page, zone, [droppedTake]);
      await panel.getByText("dropped", { exact: true }).waitFor();
      assert.doesNotMatch(await zone.getAttribute("class"), /border-brand-500/);
      assert.equal(requests(apiLog, "POST", /\/audio$/).length, 1);
    },
  ],
  [
    "a player fetches its file into a blob: address on first play, never at page open",
    async (page, { origin, assert, apiLog }) => {
      apiLog.length = 0;
      const panel = await open(page, origin, shared);
      await panel.getByText("take 1", { exact: true }).waitFor();
      assert.equal(requests(apiLog, "GET", /\/file\?/).length, 0);
      await panel.getByRole("button", { name: "take 1" }).click();
      const player = panel.locator("audio:not([hidden])");
      await player.waitFor();
      assert.match(await player.getAttribute("src"), /^blob:/);
      await until("the player's metadata", () => player.evaluate((audio) => audio.readyState >= 1));
      assert.equal(requests(apiLog, "GET", /\/file\?/).length, 1);
    },
  ],
  [
    "merge joins the tracks in list order into one 16-bit WAV on disk; a second join asks first",
    async (page, { origin, assert, backend, apiLog, shots }) => {
      apiLog.length = 0;
      const panel = await open(page, origin, shared);
      // The backend lists the tracks by name.
      await panel.getByRole("button", { name: "Merge audio" }).click();
      await panel.getByText("Built from: dropped + take 1 + take 2").waitFor({ timeout: 30_000 });
      const file = await findFile(path.join(backend.home, "channels"), MERGED);
      const bytes = await readFile(file);
      const frames = 4410 + 22050 + 11025;
      assert.deepEqual(readWavHeader(bytes), {
        riff: "RIFF",
        riffSize: 36 + frames * 4,
        format: 1,
        channels: 2,
        rate: 44100,
        bits: 16,
        dataSize: frames * 4,
      });
      assert.equal(bytes.length, 44 + frames * 4);
      // The mono takes fill both channels; the stereo take follows them (the middle of each part,
      // away from the resampler's edges).
      const frame = (n) => [bytes.readInt16LE(44 + n * 4), bytes.readInt16LE(46 + n * 4)];
      const near = ([left, right], level) => Math.abs(left - level) <= 4 && left === right;
      assert.ok(near(frame(2205), 8191) && near(frame(4410 + 11025), 8191), `mono parts: ${frame(2205)} ${frame(15435)}`);
      assert.ok(near(frame(26460 + 5512), -16384), `stereo part: ${frame(31972)}`);
      assert.match(await panel.innerText(), /Tracks: 3 · 0:01 · /);
      const finish = requests(apiLog, "POST", /\/audio\/merged\/[^/]+\/finish$/);
      const ids = (await backend.json("GET", `${shared.base}/audio`)).value.filter((t) => t.source === "original").map((t) => t.id);
      assert.deepEqual(JSON.parse(finish[0].body), { sources: ids });
      await page.screenshot({ path: path.join(shots, "audio-step-light.png"), fullPage: true });

      apiLog.length = 0;
      await panel.getByRole("button", { name: "Merge audio" }).click();
      assert.match(await answerDialog(page, "Cancel"), /Replace the previous result “Обʼєднане аудіо” with a new merge\?/);
      assert.equal(requests(apiLog, "POST", /\/audio\/merged$/).length, 0);
      await panel.getByRole("button", { name: "Merge audio" }).click();
      await answerDialog(page, "OK");
      await until("the second join", () => requests(apiLog, "POST", /\/finish$/).length === 1, 30_000);
      await panel.getByRole("button", { name: "Merge audio" }).and(page.locator(":enabled")).waitFor();
    },
  ],
  [
    "the step in the dark theme and in Ukrainian",
    async (page, { origin, shots }) => {
      let panel = await open(page, origin, shared, { theme: "dark" });
      await panel.getByText("take 1", { exact: true }).waitFor();
      await page.screenshot({ path: path.join(shots, "audio-step-dark.png"), fullPage: true });
      panel = await open(page, origin, shared, { lang: "uk" });
      await panel.getByText("Транскрибація", { exact: true }).first().waitFor();
      await page.screenshot({ path: path.join(shots, "audio-step-uk.png"), fullPage: true });
    },
  ],
  [
    "deleting a track asks first; Cancel keeps it",
    async (page, { origin, assert, backend, apiLog }) => {
      const panel = await open(page, origin, shared);
      const row = panel.locator("li").filter({ hasText: "dropped" });
      await row.getByRole("button", { name: "Delete" }).click();
      assert.match(await answerDialog(page, "Cancel"), /Delete “dropped”\?/);
      assert.equal(requests(apiLog, "DELETE", /\/audio\//).length, 0);
      await row.getByRole("button", { name: "Delete" }).click();
      await answerDialog(page, "OK");
      await row.waitFor({ state: "detached" });
      const left = (await backend.json("GET", `${shared.base}/audio`)).value.map((track) => track.name);
      assert.deepEqual(left.sort(), ["take 1", "take 2", "Обʼєднане аудіо"].sort());
    },
  ],
  [
    "a stored track that cannot be decoded stops the join with its place; the joined track stays",
    async (page, { origin, assert, backend }) => {
      const made = await makeVideo(backend);
      await storeTrack(backend, made.base, monoTake);
      // Sorted first by the backend: the join's first track.
      await storeTrack(backend, made.base, { name: "broken.wav", bytes: Buffer.concat([Buffer.from("RIFF\0\0\0\0WAVE"), Buffer.alloc(64, 7)]) });
      const panel = await open(page, origin, made);
      await panel.getByRole("button", { name: "Merge audio" }).click();
      await panel
        .getByText("Could not decode audio #1: the format is not supported or the file is damaged.")
        .waitFor({ timeout: 30_000 });
      const audio = (await backend.json("GET", `${made.base}/audio`)).value;
      assert.equal(audio.some((track) => track.source === "merged"), false);
    },
  ],
  [
    "a transcription is refused without any request when several tracks have no joined track",
    async (page, { origin, assert, backend, apiLog }) => {
      const made = await makeVideo(backend);
      await storeTrack(backend, made.base, monoTake);
      await storeTrack(backend, made.base, stereoTake);
      const panel = await open(page, origin, made);
      await panel.getByRole("button", { name: "Transcribe" }).click();
      await panel.getByText("Several audio files are uploaded — click “Merge audio” first").waitFor();
      assert.equal(requests(apiLog, "POST", /\/transcribe/).length, 0);
    },
  ],
  [
    "a finished transcription fills the transcript, sends the scene list and counts the stamped sentences",
    async (page, { origin, assert, backend, apiLog, fakes }) => {
      await serveUvRelease(fakes.uv);
      await planRecognition(backend, {
        segments: [
          [["Hello", 0.5, 0.9], ["world", 1.0, 1.4]],
          [["Second", 2.0, 2.3], ["line", 2.4, 2.6]],
        ],
      });
      const made = await makeVideo(backend, { script: "Hello world.\nSecond line." });
      await storeTrack(backend, made.base, longTake);
      apiLog.length = 0;
      const panel = await open(page, origin, made);
      await panel.getByRole("button", { name: "Transcribe" }).click();
      await panel
        .getByText("Done: timestamps added to 2 sentences and headings (4 of 4 script words found in the audio).", { exact: false })
        .waitFor({ timeout: 90_000 });
      const transcript = panel.getByRole("textbox", { name: "Transcription" });
      assert.equal(await transcript.inputValue(), "[00:00.5] Hello world.\n[00:02.0] Second line.");
      await until("the scene list", () => requests(apiLog, "PUT", /\/scenes$/).length === 1);
      const scenes = JSON.parse(requests(apiLog, "PUT", /\/scenes$/)[0].body).scenes;
      assert.deepEqual(
        scenes.map((scene) => [scene.key, scene.start, scene.end]),
        [
          ["00-00", "00:00.5", "00:02.0"],
          // The last scene ends with the track, whose length the page read from its header.
          ["00-02", "00:02.0", "00:03"],
        ],
      );
      // The job stored the transcript already: saving asks nothing.
      await page.getByRole("button", { name: "Save changes" }).click();
      await page.getByText("Changes saved.").waitFor();
    },
  ],
  [
    "a stored WAV that is not 16-bit is converted here and sent for the job with the same script",
    async (page, { origin, assert, backend, apiLog, fakes }) => {
      await serveUvRelease(fakes.uv);
      await planRecognition(backend, { segments: [[["Hello", 0.1, 0.3], ["world", 0.3, 0.4]]] });
      const made = await makeVideo(backend, { script: "Hello world." });
      await storeTrack(backend, made.base, { name: "eight bit.wav", bytes: wav({ rate: 22050, channels: 1, frames: 11025, bits: 8 }) });
      apiLog.length = 0;
      const panel = await open(page, origin, made);
      await panel.getByRole("button", { name: "Transcribe" }).click();
      await panel.getByText("Done: timestamps added to 1 sentences", { exact: false }).waitFor({ timeout: 90_000 });
      const started = requests(apiLog, "POST", /\/transcribe(\/wav.*)?$/).map((entry) => [entry.uri.replace(/.*\/audio/, ""), entry.status]);
      assert.deepEqual(started.map(([uri, status]) => [uri.replace(/wav\/[^/]+/, "wav/ID"), status]), [
        ["/transcribe", 400],
        ["/transcribe/wav", 201],
        ["/transcribe/wav/ID/finish", 202],
      ]);
      assert.deepEqual(JSON.parse(requests(apiLog, "POST", /\/finish$/)[0].body), { script: "Hello world." });
    },
  ],
  [
    "a running job is picked up when the page opens again, and a cancel ends it",
    async (page, { origin, assert, backend, fakes, shots }) => {
      await serveUvRelease(fakes.uv);
      await planRecognition(backend, { hang: true });
      const made = await makeVideo(backend, { transcript: "[00:00] Old text." });
      await storeTrack(backend, made.base, monoTake);
      let panel = await open(page, origin, made);
      await panel.getByRole("button", { name: "Transcribe" }).click();
      assert.match(await answerDialog(page, "OK"), /Replace the current transcription text/);
      await panel.getByRole("progressbar").waitFor();
      panel = await open(page, origin, made);
      const box = panel.getByRole("progressbar");
      await box.waitFor();
      await page.screenshot({ path: path.join(shots, "audio-step-transcribing.png"), fullPage: true });
      assert.equal(await panel.getByRole("button", { name: "Transcribing…" }).isDisabled(), true);
      await panel.getByRole("button", { name: "Cancel" }).click();
      await panel.getByText("Transcription cancelled.").waitFor({ timeout: 30_000 });
      assert.equal(await panel.getByRole("textbox", { name: "Transcription" }).inputValue(), "[00:00] Old text.");
      assert.equal((await backend.json("GET", `${made.base}/audio/transcribe`)).value.status, "cancelled");
    },
  ],
  [
    "the voice-over asks with the script's character count and lists the new track",
    async (page, { origin, assert, backend, fakes, shots }) => {
      const made = await makeVideo(backend, { script: "  Hello there, listener.\r\nA second line.  " });
      const settings = await backend.json("PUT", "/settings", {
        baseFolder: path.join(backend.home, "channels"),
        elevenLabsKeys: [{ id: "", name: "Studio key", key: "sk_voice" }],
      });
      const keyId = settings.value.elevenLabsKeys[0].id;
      await backend.json("PUT", `/channels/${made.channelId}/settings`, {
        elevenLabs: { keyId, voiceId: "voice-1", voiceName: "Rachel", modelId: "eleven_multilingual_v2", modelName: "Multilingual v2", stability: 0.4, similarity: 0.8 },
      });
      fakes.elevenlabs.respond = elevenLabsService({ sk_voice: {} });
      const panel = await open(page, origin, made);
      await panel.getByText("Rachel · Multilingual v2").click();
      await panel.getByText("Stability 40% · similarity 80%", { exact: false }).waitFor();
      await page.screenshot({ path: path.join(shots, "audio-step-voiceover.png") });
      await panel.getByRole("button", { name: "Voice over" }).click();
      const question = await answerDialog(page, "OK");
      // The trimmed script: 22 + a line break (CRLF on disk, LF in the field) + 14.
      assert.match(question, /Voice the script with “Rachel”\? About 37 characters of your ElevenLabs quota will be used\./);
      await panel.getByText("Done: “Озвучка ElevenLabs” was saved to the video folder and added to the audio list.").waitFor({ timeout: 30_000 });
      await panel.getByText("Озвучка ElevenLabs", { exact: true }).waitFor();
      const spoken = fakes.elevenlabs.requests.filter((request) => request.path.startsWith("/v1/text-to-speech/voice-1"));
      assert.equal(JSON.parse(spoken[0].body.toString("utf8")).text, "Hello there, listener.\nA second line.");
      assert.match(await page.locator("#tab-audio").innerText(), /1/);

      fakes.elevenlabs.respond = elevenLabsService({ another: {} });
      await panel.getByRole("button", { name: "Voice over" }).click();
      await answerDialog(page, "OK");
      await panel.getByRole("alert").filter({ hasText: /key/i }).waitFor({ timeout: 30_000 });
      assert.equal(await trackRows(panel).count(), 1);
    },
  ],
];
