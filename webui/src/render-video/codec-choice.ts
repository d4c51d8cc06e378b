// Which encoders a render uses: the first video codec of the ladder that the web view encodes,
// preferring hardware, then the same ladder in software; the first audio codec that encodes.
// AV1 is never offered: encoding it kills this host's web process.
export const videoCodecLadder = ["avc", "hevc", "vp9"] as const;
export type RenderVideoCodec = (typeof videoCodecLadder)[number];
export const audioCodecLadder = ["aac", "opus"] as const;
export type RenderAudioCodec = (typeof audioCodecLadder)[number];

export interface EncoderChoice {
  codec: RenderVideoCodec;
  // The hardware-preferring test passed; it says nothing about a GPU being there.
  hardware: boolean;
}

export type EncoderLabel = "gpu" | "cpu";

export type CanEncodeVideo = (codec: RenderVideoCodec, preferHardware: boolean) => Promise<boolean>;
export type CanEncodeAudio = (codec: RenderAudioCodec) => Promise<boolean>;

async function firstEncodable<T>(ladder: readonly T[], test: (item: T) => Promise<boolean>): Promise<T | null> {
  for (const item of ladder) {
    if (await test(item).catch(() => false)) return item;
  }
  return null;
}

export const softwareVideoCodec = (canEncode: CanEncodeVideo) =>
  firstEncodable(videoCodecLadder, (codec) => canEncode(codec, false));

export async function pickVideoCodec(canEncode: CanEncodeVideo): Promise<EncoderChoice | null> {
  const hardware = await firstEncodable(videoCodecLadder, (codec) => canEncode(codec, true));
  if (hardware) return { codec: hardware, hardware: true };
  const software = await softwareVideoCodec(canEncode);
  return software ? { codec: software, hardware: false } : null;
}

export const pickAudioCodec = (canEncode: CanEncodeAudio) => firstEncodable(audioCodecLadder, canEncode);

// The hardware-preferring test answers yes without any GPU here, so the label says "gpu" only
// when the host knows of a hardware H.264 encoder as well.
export function encoderLabel(choice: EncoderChoice, hardwareEncoders: readonly string[]): EncoderLabel {
  return choice.hardware && choice.codec === "avc" && hardwareEncoders.length > 0 ? "gpu" : "cpu";
}

// A failing hardware encoder gets one more try in software: only for a failure of the web
// platform's own (not an abort), and not after a cancel.
export function retriesInSoftware(choice: EncoderChoice, failure: unknown, cancelled: boolean): boolean {
  return choice.hardware && !cancelled && failure instanceof DOMException && failure.name !== "AbortError";
}
