// Waveform peaks: the loudest sample of every hundredth of a second, over all channels.
export const peaksPerSecond = 100;

export class PeakBuilder {
  peaks: Float32Array;

  constructor(duration: number) {
    this.peaks = new Float32Array(Math.max(1, Math.ceil(duration * peaksPerSecond)));
  }

  // One decoded buffer whose first sample lies at `timestamp` seconds.
  add(channels: readonly Float32Array[], sampleRate: number, timestamp: number): void {
    const length = channels[0]?.length ?? 0;
    const perPeak = sampleRate / peaksPerSecond;
    const first = Math.max(0, timestamp) * sampleRate;
    let i = 0;
    while (i < length) {
      const index = Math.floor((first + i) / perPeak);
      // The samples up to the next hundredth form one run.
      const runEnd = Math.max(i + 1, Math.min(length, Math.ceil((index + 1) * perPeak - first)));
      let peak = 0;
      for (const channel of channels) {
        for (let j = i; j < runEnd; j += 1) {
          const value = Math.abs(channel[j]);
          if (value > peak) peak = value;
        }
      }
      this.grow(index);
      if (peak > this.peaks[index]) this.peaks[index] = peak;
      i = runEnd;
    }
  }

  private grow(index: number): void {
    if (index < this.peaks.length) return;
    const grown = new Float32Array(Math.max(index + 1, Math.ceil(this.peaks.length * 1.25)));
    grown.set(this.peaks);
    this.peaks = grown;
  }
}
