// The peaks of a WAV file's samples as they stream in, in pieces of any size: whole frames go to
// the peak builder in batches, up to the end of the sample data.
import { PeakBuilder } from "./peaks";
import { bytesPerSample, planarSamples, type WavLayout } from "./wav-layout";

const batchBytes = 1 << 16;

export class WavPeaks {
  private readonly builder: PeakBuilder;
  private readonly frameBytes: number;
  private pending: Uint8Array[] = [];
  private pendingBytes = 0;
  private left: number;
  private frame = 0;

  constructor(private readonly layout: WavLayout) {
    this.frameBytes = bytesPerSample[layout.encoding] * layout.channels;
    this.builder = new PeakBuilder(Math.floor(layout.dataBytes / this.frameBytes) / layout.rate);
    this.left = layout.dataBytes - (layout.dataBytes % this.frameBytes);
  }

  // Whether every frame of the sample data has been given.
  get full(): boolean {
    return this.left - this.pendingBytes <= 0;
  }

  push(bytes: Uint8Array): void {
    this.pending.push(bytes);
    this.pendingBytes += bytes.length;
    if (this.pendingBytes >= batchBytes) this.flush();
  }

  finish(): Float32Array {
    this.flush();
    return this.builder.peaks;
  }

  private flush() {
    const joined = new Uint8Array(this.pendingBytes);
    let at = 0;
    for (const part of this.pending) {
      joined.set(part, at);
      at += part.length;
    }
    const usable = Math.min(joined.length, this.left) - (Math.min(joined.length, this.left) % this.frameBytes);
    if (usable > 0) {
      const channels = planarSamples(joined.subarray(0, usable), this.layout);
      this.builder.add(channels, this.layout.rate, this.frame / this.layout.rate);
      this.frame += channels[0].length;
      this.left -= usable;
    }
    const rest = joined.subarray(usable);
    this.pending = rest.length && this.left > 0 ? [rest] : [];
    this.pendingBytes = this.pending.length ? rest.length : 0;
  }
}
