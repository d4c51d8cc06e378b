import { describe, expect, it } from "vitest";
import { encodeWav, toSample, wavFits, type PcmTrack } from "./wav";

function track(...channels: number[][]): PcmTrack {
  const data = channels.map((values) => Float32Array.from(values));
  return {
    numberOfChannels: data.length,
    length: data[0].length,
    getChannelData: (channel) => data[channel],
  };
}

function header(buffer: ArrayBuffer) {
  const view = new DataView(buffer);
  const ascii = (at: number) => String.fromCharCode(...new Uint8Array(buffer, at, 4));
  return {
    riff: ascii(0),
    riffSize: view.getUint32(4, true),
    wave: ascii(8),
    fmt: ascii(12),
    fmtSize: view.getUint32(16, true),
    format: view.getUint16(20, true),
    channels: view.getUint16(22, true),
    rate: view.getUint32(24, true),
    byteRate: view.getUint32(28, true),
    blockAlign: view.getUint16(32, true),
    bits: view.getUint16(34, true),
    data: ascii(36),
    dataSize: view.getUint32(40, true),
  };
}

const samplesOf = (buffer: ArrayBuffer) => Array.from(new Int16Array(buffer, 44));

describe("toSample", () => {
  it.each([
    [-1, -32768],
    [1, 32767],
    [0.5, 16383],
    [-0.5, -16384],
    [0, 0],
    [-0.00001, 0],
    [0.99999, 32766],
    [-3, -32768],
    [7, 32767],
    [Number.NaN, 0],
  ])("%d becomes %d", (value, sample) => {
    expect(toSample(value)).toBe(sample);
  });
});

describe("encodeWav", () => {
  it("writes the 44-byte header of 16-bit PCM at 44,100 Hz", () => {
    const buffer = encodeWav([track([0, 0, 0], [0, 0, 0])]);
    expect(buffer.byteLength).toBe(44 + 3 * 2 * 2);
    expect(header(buffer)).toEqual({
      riff: "RIFF",
      riffSize: 36 + 12,
      wave: "WAVE",
      fmt: "fmt ",
      fmtSize: 16,
      format: 1,
      channels: 2,
      rate: 44100,
      byteRate: 44100 * 2 * 2,
      blockAlign: 4,
      bits: 16,
      data: "data",
      dataSize: 12,
    });
  });

  it("follows the tracks in order, a mono one filling every channel of a stereo join", () => {
    const buffer = encodeWav([track([0.5, -0.5]), track([1, 0], [-1, 0.25])]);
    expect(header(buffer).channels).toBe(2);
    expect(header(buffer).dataSize).toBe(4 * 2 * 2);
    expect(samplesOf(buffer)).toEqual([16383, 16383, -16384, -16384, 32767, -32768, 0, 8191]);
  });

  it("takes the widest track's channels; a narrower track repeats its last channel", () => {
    const buffer = encodeWav([track([0.5], [-0.5]), track([0], [0], [1])]);
    expect(header(buffer).channels).toBe(3);
    expect(samplesOf(buffer)).toEqual([16383, -16384, -16384, 0, 0, 32767]);
  });

  it("gives a mono file for mono tracks, frames the sum of their lengths", () => {
    const buffer = encodeWav([track([0.1, 0.2, 0.3]), track([0.4])]);
    expect(header(buffer).channels).toBe(1);
    expect(samplesOf(buffer)).toHaveLength(4);
  });

  it("refuses a join whose sizes would wrap the header, before reading any sample", () => {
    const huge: PcmTrack = {
      numberOfChannels: 2,
      length: 1_073_741_815,
      getChannelData: () => {
        throw new Error("no sample may be read");
      },
    };
    expect(() => encodeWav([huge])).toThrow(RangeError);
  });
});

describe("wavFits", () => {
  // 36 + frames × channels × 2 must stay within 4,294,967,295.
  it.each([
    [1_073_741_814, 2, true],
    [1_073_741_815, 2, false],
    [2_147_483_629, 1, true],
    [2_147_483_630, 1, false],
  ])("%d frames of %d channels fit: %s", (frames, channels, fits) => {
    expect(wavFits(frames, channels)).toBe(fits);
  });
});
