import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { stubFetch, type SeenRequest } from "../../../test/fetch-stub";
import type { MediaClip } from "../../../scene/project";
import { SoundPlayer } from "./sound-player";
import { wavHeader } from "./sound-windows";

// The queue starts its jobs after a frame, and a stretch is read in eight ranges with a frame
// between them and copied in pieces with a turn for the page between those: all late on a busy
// machine (68 s for two stretches at a load of 40 on 8 cores).
const patience = { timeout: 200_000 };
const testLimit = 400_000;

let made: Blob[];
let revoked: string[];
let played: HTMLMediaElement[];

beforeEach(() => {
  made = [];
  revoked = [];
  played = [];
  vi.spyOn(URL, "createObjectURL").mockImplementation((blob) => `blob:copy-${made.push(blob as Blob) - 1}`);
  vi.spyOn(URL, "revokeObjectURL").mockImplementation((url) => void revoked.push(url));
  vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(function (this: HTMLMediaElement) {
    // Elements of jsdom never leave `paused`, so each sync plays again: each element counts once.
    if (!played.includes(this)) played.push(this);
    return Promise.resolve();
  });
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
  vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const speech = { encoding: "s16", channels: 1, rate: 24000, dataStart: 44 } as const;
const clip: MediaClip = { id: "a", kind: "audio", track: "audio", file: "f", start: 0, duration: 10800, offset: 0, volume: 1, x: 0.5, y: 0.5, scale: 1 } as MediaClip;

// The ranges a stretch of the file is read in, end excluded.
function pieces(from: number, to: number): string[] {
  const ranges: string[] = [];
  for (let at = from; at < to; at += 512 * 1024) ranges.push(`bytes=${at}-${Math.min(to, at + 512 * 1024) - 1}`);
  return ranges;
}

// A WAV file of `seconds` of 24 kHz mono speech, answering ranges as the backend does.
function wavFile(seconds: number) {
  const size = 44 + seconds * 48000;
  const header = wavHeader({ ...speech, dataBytes: 0 }, seconds * 48000);
  return (request: SeenRequest) => {
    const range = request.headers.get("Range")?.match(/bytes=(\d+)-(\d+)/);
    if (!range) return new Response(new Uint8Array(size), { status: 200 });
    const [from, to] = [Number(range[1]), Math.min(size - 1, Number(range[2]))];
    const body = new Uint8Array(to - from + 1);
    body.set(header.subarray(from, 44));
    return new Response(body, { status: 206, headers: { "Content-Range": `bytes ${from}-${to}/${size}` } });
  };
}


describe("an audio clip's sound", () => {
  it("plays a 3-hour WAV file from a copy of the stretch at the playhead, made ready ahead", async () => {
    const { seen } = stubFetch(wavFile(10800));
    const sound = new SoundPlayer("http://api.test/voice.wav");
    sound.sync(clip, 5350, true);
    await vi.waitFor(() => expect(played).toHaveLength(1), patience);
    const ranges = seen.map((request) => request.headers.get("Range"));
    expect(ranges[0]).toBe("bytes=0-65535");
    // The stretch from 77.38 s × 69, and nothing more of the file.
    expect(ranges.slice(1)).toEqual(pieces(44 + 69 * 1857152 * 2, 44 + (69 * 1857152 + 2097152) * 2));
    expect([made[0].size, made[0].type, played[0].currentTime]).toEqual([44 + 2097152 * 2, "audio/wav", 5350 - (69 * 1857152) / 24000]);

    // Past the middle of its stretch, the next one is made ready while this one plays on.
    sound.sync(clip, 5390, true);
    await vi.waitFor(() => expect(made).toHaveLength(2), patience);
    expect([seen.length, played.length]).toEqual([1 + 2 * 8, 1]);
    sound.detach();
    expect(revoked.sort()).toEqual(["blob:copy-0", "blob:copy-1"]);
  }, testLimit);

  it("copies a short file whole", async () => {
    const { seen } = stubFetch(wavFile(30));
    const sound = new SoundPlayer("http://api.test/short.wav");
    sound.sync(clip, 2, true);
    // The element is played at once and takes its copy once the file has been read.
    await vi.waitFor(() => expect([made.length, played.length]).toEqual([1, 1]), patience);
    expect(seen.map((request) => request.headers.get("Range"))).toEqual(["bytes=0-65535", null]);
    expect(made[0].size).toBe(44 + 30 * 48000);
    sound.detach();
  }, testLimit);
});
