// The frame rate an H.264 encoder wrote into its stream, and what that means for the bitrate to ask
// of it. This web view hands its encoder every frame drawn from a canvas as a 1-frame/s stream,
// whatever the configured rate; the encoder then spends a second's worth of bits on each frame
// (frames 30 times too big at 30 frames/s) and says 1 frame/s in the timing of its sequence
// parameter set. The stream's own rate is read there, and the asked bitrate scaled to it.

// Profiles whose sequence parameter set carries the chroma and bit-depth fields.
const highProfiles = new Set([100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135]);

// The NAL unit's payload without its emulation-prevention bytes.
function unescaped(nal: Uint8Array): Uint8Array {
  const out: number[] = [];
  let zeros = 0;
  for (const byte of nal) {
    if (zeros >= 2 && byte === 3) {
      zeros = 0;
      continue;
    }
    out.push(byte);
    zeros = byte === 0 ? zeros + 1 : 0;
  }
  return Uint8Array.from(out);
}

class BitReader {
  private at = 0;

  constructor(private readonly bytes: Uint8Array) {}

  bits(count: number): number {
    let value = 0;
    for (let i = 0; i < count; i += 1) {
      if (this.at >= this.bytes.length * 8) throw new RangeError("past the end");
      value = value * 2 + ((this.bytes[this.at >> 3] >> (7 - (this.at & 7))) & 1);
      this.at += 1;
    }
    return value;
  }

  flag(): boolean {
    return this.bits(1) === 1;
  }

  // Exp-Golomb, unsigned (a signed value takes the same bits).
  golomb(): number {
    let zeros = 0;
    while (!this.flag()) {
      zeros += 1;
      if (zeros > 31) throw new RangeError("not an Exp-Golomb code");
    }
    return 2 ** zeros - 1 + this.bits(zeros);
  }
}

function skipScalingList(reader: BitReader, size: number) {
  let last = 8;
  let next = 8;
  for (let i = 0; i < size && next !== 0; i += 1) {
    const delta = reader.golomb();
    const signed = delta % 2 ? (delta + 1) / 2 : -delta / 2;
    next = (last + signed + 256) % 256;
    last = next === 0 ? last : next;
  }
}

// Frames per second in the sequence parameter set's timing (`sps`: one NAL unit with its header
// byte), or null when it carries none or cannot be read.
export function spsFrameRate(sps: Uint8Array): number | null {
  try {
    const reader = new BitReader(unescaped(sps.subarray(1)));
    const profile = reader.bits(8);
    reader.bits(16); // constraint flags and level
    reader.golomb(); // seq_parameter_set_id
    if (highProfiles.has(profile)) {
      const chroma = reader.golomb();
      if (chroma === 3) reader.bits(1);
      reader.golomb(); // bit depths
      reader.golomb();
      reader.bits(1);
      if (reader.flag()) {
        for (let i = 0; i < (chroma === 3 ? 12 : 8); i += 1) if (reader.flag()) skipScalingList(reader, i < 6 ? 16 : 64);
      }
    }
    reader.golomb(); // log2_max_frame_num
    const order = reader.golomb();
    if (order === 0) reader.golomb();
    else if (order === 1) {
      reader.bits(1);
      reader.golomb();
      reader.golomb();
      const cycle = reader.golomb();
      for (let i = 0; i < cycle; i += 1) reader.golomb();
    }
    reader.golomb(); // max_num_ref_frames
    reader.bits(1);
    reader.golomb(); // width and height in macroblocks
    reader.golomb();
    if (!reader.flag()) reader.bits(1); // frame_mbs_only_flag, else mb_adaptive_frame_field_flag
    reader.bits(1);
    if (reader.flag()) for (let i = 0; i < 4; i += 1) reader.golomb(); // cropping
    if (!reader.flag()) return null; // no VUI
    if (reader.flag() && reader.bits(8) === 255) reader.bits(32); // aspect ratio
    if (reader.flag()) reader.bits(1); // overscan
    if (reader.flag()) {
      reader.bits(4); // video format, full range
      if (reader.flag()) reader.bits(24); // colour description
    }
    if (reader.flag()) {
      reader.golomb(); // chroma sample locations
      reader.golomb();
    }
    if (!reader.flag()) return null; // no timing
    const tick = reader.bits(32);
    const scale = reader.bits(32);
    return tick > 0 && scale > 0 ? scale / (2 * tick) : null;
  } catch {
    return null;
  }
}

// The frame rate of the first sequence parameter set in an `avcC` record (a VideoEncoder's
// `description` in the "avc" format), or null.
export function avcFrameRate(description: Uint8Array): number | null {
  if (description.length < 8 || description[0] !== 1 || (description[5] & 0x1f) === 0) return null;
  const length = (description[6] << 8) | description[7];
  if (length === 0 || 8 + length > description.length) return null;
  return spsFrameRate(description.subarray(8, 8 + length));
}

// An encoder paced slower than it is fed keeps its rate buffer at one second of the bitrate, which
// is then a frame's share or less: every frame stays below it, and on average they fill about 0.7
// of it (0.67–0.72 measured here on photos under motion and on noise).
const slowPaceFill = 0.7;

// The factor for the bitrate asked of an encoder that paces its stream at `streamRate` frames/s
// when it is fed `fps`: it spends bitrate ÷ streamRate on each frame, short of its buffer's share.
export function bitrateScale(streamRate: number | null, fps: number): number {
  if (streamRate === null) return 1;
  return streamRate < fps ? streamRate / fps / slowPaceFill : streamRate / fps;
}
