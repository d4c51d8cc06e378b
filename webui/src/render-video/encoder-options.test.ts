import { describe, expect, it } from "vitest";
import { tuneVideoConfig } from "./encoder-options";

describe("what the render asks of the video encoder", () => {
  it.each([
    // H.264 in the High profile at the level Mediabunny chose; other codecs as they are.
    ["avc1.424028", 6_111_000, 1 / 30, "avc1.640028", 203_700],
    ["avc1.42402a", 8_000_000, 1, "avc1.64002a", 8_000_000],
    ["avc1.640033", 9_000_000, 0.5, "avc1.640033", 4_500_000],
    ["hvc1.1.6.L120.B0", 5_000_000, 1, "hvc1.1.6.L120.B0", 5_000_000],
    ["vp09.00.40.08", 5_000_000, 1 / 25, "vp09.00.40.08", 200_000],
    // A bitrate scaled to nothing stays one bit.
    ["avc1.42001f", 10, 1e-6, "avc1.64001f", 1],
  ])("%s at %d bit/s, scaled by %d", (codec, bitrate, scale, tunedCodec, tunedBitrate) => {
    const config: VideoEncoderConfig = { codec, width: 1920, height: 1080, bitrate };
    tuneVideoConfig(config, scale);
    expect([config.codec, config.bitrate]).toEqual([tunedCodec, tunedBitrate]);
  });

  it("leaves a config without a bitrate without one", () => {
    const config: VideoEncoderConfig = { codec: "avc1.424028", width: 1920, height: 1080 };
    tuneVideoConfig(config, 1 / 30);
    expect(config).toEqual({ codec: "avc1.640028", width: 1920, height: 1080 });
  });
});
