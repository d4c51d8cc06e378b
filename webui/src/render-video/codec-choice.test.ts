import { describe, expect, it } from "vitest";
import {
  encoderLabel,
  pickAudioCodec,
  pickVideoCodec,
  retriesInSoftware,
  softwareVideoCodec,
  type RenderAudioCodec,
  type RenderVideoCodec,
} from "./codec-choice";

// An encodability test that passes for the listed "codec/hardware" pairs and records what it was asked.
function encoder(passing: string[]) {
  const asked: string[] = [];
  const canEncode = async (codec: RenderVideoCodec, hardware: boolean) => {
    const pair = `${codec}/${hardware ? "hw" : "sw"}`;
    asked.push(pair);
    if (pair === "vp9/hw") throw new Error("probe failed");
    return passing.includes(pair);
  };
  return { asked, canEncode };
}

describe("the video codec", () => {
  it.each([
    ["hardware H.264", ["avc/hw", "avc/sw"], { codec: "avc", hardware: true }],
    ["hardware HEVC before software H.264", ["hevc/hw", "avc/sw"], { codec: "hevc", hardware: true }],
    ["software when no hardware test passes", ["vp9/sw", "hevc/sw"], { codec: "hevc", hardware: false }],
    ["none", [], null],
  ])("%s", async (_, passing, choice) => {
    const { asked, canEncode } = encoder(passing);
    expect(await pickVideoCodec(canEncode)).toEqual(choice);
    expect(asked.some((pair) => pair.startsWith("av1"))).toBe(false);
  });

  it("asks the whole ladder in order, AV1 never, and treats a failing test as no", async () => {
    const { asked, canEncode } = encoder([]);
    await pickVideoCodec(canEncode);
    expect(asked).toEqual(["avc/hw", "hevc/hw", "vp9/hw", "avc/sw", "hevc/sw", "vp9/sw"]);
  });

  it("retries in software with the first codec encodable without preference", async () => {
    expect(await softwareVideoCodec(encoder(["hevc/hw", "vp9/sw"]).canEncode)).toBe("vp9");
    expect(await softwareVideoCodec(encoder(["hevc/hw"]).canEncode)).toBeNull();
  });
});

it.each<[RenderAudioCodec[], RenderAudioCodec | null]>([
  [["aac", "opus"], "aac"],
  [["opus"], "opus"],
  [[], null],
])("with %j encodable the audio codec is %s", async (passing, codec) => {
  expect(await pickAudioCodec(async (c: RenderAudioCodec) => passing.includes(c))).toBe(codec);
});

it.each([
  [{ codec: "avc", hardware: true }, ["vaapih264enc"], "gpu"],
  [{ codec: "avc", hardware: true }, [], "cpu"],
  [{ codec: "avc", hardware: false }, ["vaapih264enc"], "cpu"],
  [{ codec: "vp9", hardware: true }, ["vaapih264enc"], "cpu"],
] as const)("%j with host encoders %j is labelled %s", (choice, encoders, label) => {
  expect(encoderLabel(choice, encoders)).toBe(label);
});

it.each([
  ["a hardware encoder's failure", true, new DOMException("encoder broke", "EncodingError"), false, true],
  ["a software encoder's failure", false, new DOMException("encoder broke", "EncodingError"), false, false],
  ["an abort", true, new DOMException("aborted", "AbortError"), false, false],
  ["a failure after a cancel", true, new DOMException("encoder broke", "OperationError"), true, false],
  ["our own error", true, new Error("The chunk is too large."), false, false],
])("whether %s is retried in software", (_, hardware, failure, cancelled, retries) => {
  expect(retriesInSoftware({ codec: "avc", hardware }, failure, cancelled)).toBe(retries);
});
