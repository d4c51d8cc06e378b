import { describe, expect, it } from "vitest";
import { audioFileProblem } from "./track-checks";

const ascii = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const mp3 = ascii("ID3\u0004\u0000");
const wav = ascii("RIFF\u0024\u0000\u0000\u0000WAVEfmt ");

describe("audioFileProblem", () => {
  it.each([
    ["a WAV", { name: "take.wav", type: "audio/wav", size: 100 }, wav, null],
    ["an upper-case extension and no browser type", { name: "TAKE.MP3", type: "", size: 100 }, mp3, null],
    ["an Ogg file typed as application/ogg", { name: "v.ogg", type: "application/ogg", size: 100 }, ascii("OggS" + "\u0000".repeat(24) + "OpusHead"), null],
    [
      "an extension outside the list",
      { name: "notes.txt.doc", type: "audio/wav", size: 100 },
      wav,
      "“notes.txt.doc”: unsupported extension. Allowed: MP3, WAV, OGG/Opus, M4A/AAC or FLAC.",
    ],
    ["a name without a dot", { name: "mp3", type: "", size: 100 }, mp3, "“mp3”: unsupported extension. Allowed: MP3, WAV, OGG/Opus, M4A/AAC or FLAC."],
    ["a browser type that is not audio", { name: "clip.mp3", type: "video/mp4", size: 100 }, mp3, "“clip.mp3” is not an audio file (video/mp4)."],
    // The extension is checked before the type, the type before the size.
    ["a bad extension and an empty file", { name: "a.exe", type: "", size: 0 }, ascii(""), "“a.exe”: unsupported extension. Allowed: MP3, WAV, OGG/Opus, M4A/AAC or FLAC."],
    ["an empty file", { name: "empty.mp3", type: "audio/mpeg", size: 0 }, ascii(""), "“empty.mp3” is empty."],
    ["exactly 50 MB", { name: "big.wav", type: "audio/wav", size: 52_428_800 }, wav, null],
    ["one byte over 50 MB", { name: "big.wav", type: "audio/wav", size: 52_428_801 }, wav, "“big.wav” is too large (50 MB, maximum 50 MB)."],
    ["an .mp3 whose bytes are no audio", { name: "fake.mp3", type: "audio/mpeg", size: 100 }, ascii("<html><body>"), "“fake.mp3”: the file contents do not match an audio format."],
  ])("%s", (_case, file, head, problem) => {
    expect(audioFileProblem(file, head)).toBe(problem);
  });
});
