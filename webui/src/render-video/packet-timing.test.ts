import { describe, expect, it } from "vitest";
import { opusPacketSamples, packetSamples, PacketClock, peakDelay } from "./packet-timing";

describe("the samples in a sound packet", () => {
  it.each([
    ["CELT 20 ms, one frame", [0xf8, 1, 2], 960],
    ["CELT 2.5 ms, one frame", [0x80], 120],
    ["CELT 10 ms, two equal frames", [0xf1, 0], 960],
    ["SILK 60 ms, one frame", [0x18], 2880],
    ["hybrid 10 ms, two frames", [0x62], 960],
    ["CELT 20 ms, three frames by count", [0xfb, 0x03], 2880],
    ["a count byte missing", [0xfb], 0],
    ["an empty packet", [], 0],
  ])("Opus: %s", (_, bytes, samples) => {
    expect(opusPacketSamples(new Uint8Array(bytes))).toBe(samples);
  });

  it("AAC always carries 1024; Opus follows the track's rate", () => {
    expect(packetSamples("aac", new Uint8Array([0x21, 0x10]), 48_000)).toBe(1024);
    expect(packetSamples("opus", new Uint8Array([0xf8]), 24_000)).toBe(480);
  });
});

describe("the packets' times", () => {
  it("counts from the first packet, the encoder's delay before 0, and leaves out the flushing silence", () => {
    const clock = new PacketClock(48_000, 1600);
    const times = [clock.next(1024), clock.next(1024), clock.next(1024)];
    expect(times.map((packet) => packet && Math.round(packet.timestamp * 48_000))).toEqual([-1600, -576, 448]);
    expect(times[0]!.duration).toBe(1024 / 48_000);
    clock.end = 2000;
    expect(clock.next(1024)).not.toBeNull();
    expect(clock.next(1024)).toBeNull();
  });

  it("reads the delay off the decoded impulse's peak, never below 0", () => {
    const decoded = new Float32Array(8000);
    decoded[5696] = -0.9;
    decoded[5697] = 0.6;
    expect(peakDelay(decoded, 4096)).toBe(1600);
    expect(peakDelay(new Float32Array([0.2, 1, 0]), 2)).toBe(0);
  });
});
