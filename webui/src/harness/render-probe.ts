// Reads a rendered MP4 back in the page, for the browser tests: its tracks and packets, the
// colour at chosen points and moments, and how loud its sound is in chosen spans.
import { ALL_FORMATS, AudioBufferSink, CanvasSink, EncodedPacketSink, Input, UrlSource } from "mediabunny";

export interface ProbeAsk {
  url: string;
  // Moments whose picture is sampled at `points`.
  frames: number[];
  points: [number, number][];
  // Spans [from, to] in seconds whose root-mean-square level is measured.
  loudness: [number, number][];
}

export async function probeRender({ url, frames, points, loudness }: ProbeAsk) {
  const input = new Input({ source: new UrlSource(new URL(url, location.href)), formats: ALL_FORMATS });
  try {
    const video = await input.getPrimaryVideoTrack();
    const audio = await input.getPrimaryAudioTrack();
    if (!video) throw new Error("no video track");
    const keyTimes: number[] = [];
    let packets = 0;
    for await (const packet of new EncodedPacketSink(video).packets()) {
      packets += 1;
      if (packet.type === "key") keyTimes.push(Number(packet.timestamp.toFixed(3)));
    }
    const sink = new CanvasSink(video);
    const colours: number[][][] = [];
    for (const time of frames) {
      const frame = await sink.getCanvas(time);
      const context = (frame?.canvas as HTMLCanvasElement | OffscreenCanvas | undefined)?.getContext("2d") as
        | CanvasRenderingContext2D
        | OffscreenCanvasRenderingContext2D
        | undefined;
      colours.push(points.map(([x, y]) => (context ? [...context.getImageData(x, y, 1, 1).data.slice(0, 3)] : [])));
    }
    const levels = audio ? await audioLevels(new AudioBufferSink(audio), loudness) : [];
    return {
      duration: await input.computeDuration(),
      video: {
        codec: video.codec,
        width: video.displayWidth,
        height: video.displayHeight,
        packets,
        keyTimes,
        duration: await video.computeDuration(),
      },
      audio: audio && {
        codec: audio.codec,
        channels: audio.numberOfChannels,
        rate: audio.sampleRate,
        duration: await audio.computeDuration(),
      },
      colours,
      levels,
    };
  } finally {
    input.dispose();
  }
}

async function audioLevels(sink: AudioBufferSink, spans: [number, number][]) {
  const levels: number[] = [];
  for (const [from, to] of spans) {
    let sum = 0;
    let count = 0;
    for await (const { buffer, timestamp } of sink.buffers(from, to)) {
      const samples = buffer.getChannelData(0);
      for (let i = 0; i < samples.length; i += 1) {
        const at = timestamp + i / buffer.sampleRate;
        if (at < from || at >= to) continue;
        sum += samples[i] * samples[i];
        count += 1;
      }
    }
    levels.push(count ? Math.sqrt(sum / count) : 0);
  }
  return levels;
}
