// The frame rate at which the web view's H.264 encoder paces its stream, read from the stream of
// one small frame drawn as the render draws its frames (see avc-timing.ts).
import { avcFrameRate } from "./avc-timing";

const side = 64;

const copied = (source: AllowSharedBufferSource) =>
  ArrayBuffer.isView(source)
    ? new Uint8Array(source.buffer, source.byteOffset, source.byteLength).slice()
    : new Uint8Array(source).slice();

export async function avcStreamRate(fps: number, preferHardware: boolean): Promise<number | null> {
  const canvas = document.createElement("canvas");
  canvas.width = side;
  canvas.height = side;
  canvas.getContext("2d", { willReadFrequently: true })!.fillRect(0, 0, side, side);
  let description: Uint8Array | null = null;
  const encoder = new VideoEncoder({
    output: (_, metadata) => {
      const given = metadata?.decoderConfig?.description;
      if (given && !description) description = copied(given);
    },
    // A failure also rejects the flush below.
    error: () => {},
  });
  try {
    encoder.configure({
      codec: "avc1.42401e",
      width: side,
      height: side,
      framerate: fps,
      avc: { format: "avc" },
      ...(preferHardware ? { hardwareAcceleration: "prefer-hardware" as const } : {}),
    });
    const frame = new VideoFrame(canvas, { timestamp: 0, duration: Math.round(1e6 / fps) });
    encoder.encode(frame, { keyFrame: true });
    frame.close();
    await encoder.flush();
  } catch {
    return null;
  } finally {
    if (encoder.state !== "closed") encoder.close();
  }
  return description ? avcFrameRate(description) : null;
}
