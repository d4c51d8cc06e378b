import { afterEach, describe, expect, it, vi } from "vitest";
import { stubFetch } from "../../../test/fetch-stub";
import { mergeAudioToWav, mergeFailureMessage } from "./merge-audio";

// Each fetched file's first byte says what its decoding gives: a track of that many frames and
// channels, a RangeError (0xFE) or an undecodable file (0xFF).
const files: Record<string, { frames: number; channels: number } | "range" | "broken"> = {};

class FakeOfflineAudioContext {
  async decodeAudioData(bytes: ArrayBuffer) {
    const file = files[new TextDecoder().decode(bytes)];
    if (file === "range") throw new RangeError("Array buffer allocation failed");
    if (file === "broken" || !file) throw new DOMException("Unable to decode", "EncodingError");
    // Samples are made only when read: the long tracks below must never be.
    const channel = (c: number) => new Float32Array(file.frames).fill(c ? -1 : 1);
    return { numberOfChannels: file.channels, length: file.frames, getChannelData: channel };
  }
}

// Every address answers its own name as the file's bytes, except "missing".
function serve() {
  return stubFetch((request) => {
    const name = new URL(request.url).pathname.slice(1);
    return name === "missing" ? new Response("", { status: 404 }) : new Response(name);
  }).seen;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("mergeAudioToWav", () => {
  it("joins the decoded files in order and reports each one", async () => {
    vi.stubGlobal("OfflineAudioContext", FakeOfflineAudioContext);
    files.mono = { frames: 44100, channels: 1 };
    files.stereo = { frames: 22050, channels: 2 };
    serve();
    const progress: number[][] = [];
    const merged = await mergeAudioToWav(["http://api.test/mono", "http://api.test/stereo"], (done, total) =>
      progress.push([done, total]),
    );
    expect(progress).toEqual([
      [1, 2],
      [2, 2],
    ]);
    expect(merged.duration).toBe(1.5);
    expect(merged.blob.type).toBe("audio/wav");
    expect(merged.blob.size).toBe(44 + 66150 * 2 * 2);
    const samples = new Int16Array(await merged.blob.arrayBuffer(), 44);
    expect([samples[0], samples[1], samples[88200], samples[88201]]).toEqual([32767, 32767, 32767, -32768]);
  });

  it.each([
    ["a file that cannot be fetched", ["ok", "missing"], "Could not load audio #2 (404)."],
    ["a file that cannot be decoded", ["broken", "ok"], "Could not decode audio #1: the format is not supported or the file is damaged."],
    ["a decoder out of memory", ["ok", "range"], "The audio is too long to merge — not enough memory."],
  ])("stops at %s with its position", async (_case, names, message) => {
    vi.stubGlobal("OfflineAudioContext", FakeOfflineAudioContext);
    files.ok = { frames: 10, channels: 1 };
    files.broken = "broken";
    files.range = "range";
    serve();
    const failure = await mergeAudioToWav(names.map((name) => `http://api.test/${name}`)).catch((error) => error);
    expect(mergeFailureMessage(failure, "fallback")).toBe(message);
  });

  it("stops as soon as the joined size would wrap the WAV header, fetching nothing more", async () => {
    vi.stubGlobal("OfflineAudioContext", FakeOfflineAudioContext);
    files.long = { frames: 1_073_741_810, channels: 1 };
    files.wide = { frames: 10, channels: 2 };
    const seen = serve();
    // Two channels double the first track's frames past the limit.
    const failure = await mergeAudioToWav(["long", "wide", "ok"].map((name) => `http://api.test/${name}`)).catch(
      (error) => error,
    );
    expect(failure).toBeInstanceOf(RangeError);
    expect(mergeFailureMessage(failure, "fallback")).toBe("The audio is too long to merge — not enough memory.");
    expect(seen.map((request) => request.url)).toEqual(["http://api.test/long", "http://api.test/wide"]);
  });
});
