// Rendering a project into an MP4 file inside the web view: every frame drawn by the stage's
// renderer, the clips' sound mixed a second at a time, both encoded through Mediabunny and
// streamed into the render upload while the file is written.
import {
  canEncodeAudio,
  canEncodeVideo,
  Mp4OutputFormat,
  Output,
  QUALITY_HIGH,
  StreamTarget,
  VideoSample,
  VideoSampleSource,
} from "mediabunny";
import { hostHardwareEncoders } from "../lib/host";
import { t } from "../lib/i18n";
import type { SceneData } from "../scene/renderer";
import { STAGE_HEIGHT, STAGE_WIDTH } from "../scene/motion";
import type { MediaClip } from "../scene/project";
import { AudioClipMixer, mixAudioWindow } from "./audio-mix";
import { AudioTrackEncoder, encoderDelay } from "./audio-track";
import { bitrateScale } from "./avc-timing";
import {
  encoderLabel,
  pickAudioCodec,
  pickVideoCodec,
  retriesInSoftware,
  softwareVideoCodec,
  type CanEncodeVideo,
  type EncoderChoice,
  type EncoderLabel,
} from "./codec-choice";
import { FrameDrawer, type DrawnFrame } from "./frame-drawer";
import { frameCount, renderWindows, AUDIO_CHANNELS, AUDIO_RATE } from "./frame-plan";
import { tuneVideoConfig } from "./encoder-options";
import { avcStreamRate } from "./encoder-pace";
import { InputCache } from "./input-cache";
import { filesDone, lastReads } from "./passing";
import { bounded, EncoderSilence, stallBounds, type StallBounds } from "./stall";
import { openRenderUpload, type RenderedFile, type UploadTimings } from "./upload-writer";

export type { RenderedFile } from "./upload-writer";
export type RenderFps = 24 | 25 | 30 | 60;

export interface RenderProgress {
  ratio: number;
  time: number;
  encoder: EncoderLabel;
}

// Milliseconds spent in each part of the work, for the benchmark, and the video bitrate asked
// (bits/s at the render's frame rate, before the encoder's pace divides it).
export interface RenderTimings extends UploadTimings {
  frames: number;
  drawing: number;
  capture: number;
  encoding: number;
  audio: number;
  // The page's wait for the frame workers' next frame.
  waiting?: number;
  bitrate?: number;
  // The longest one frame took in each part, to tell which one holds the render. Preparing
  // waits for pictures and clip frames; it, drawing and capture run in the frame workers.
  longest?: { preparing: number; drawing: number; capture: number; encoding: number };
}

export interface RenderInput {
  apiUrl: string;
  data: SceneData;
  duration: number;
  fps: RenderFps;
  signal: AbortSignal;
  onProgress(progress: RenderProgress): void;
  bounds?: StallBounds;
  timings?: RenderTimings;
}

const keyFrameSeconds = 2;
// The file goes to the backend in pieces of this size, each inside one chunk of the upload: this
// web view copies a request's body on the page's thread as fetch is called (249 ms for a 15 MB
// body at a load of 20), so a large piece holds clicks and keys that long.
const uploadPieceBytes = 512 * 1024;
// Frame workers, which take the frames in turn, and the frames each is asked for ahead of the
// encoder: a frame asked for early absorbs a slow one on a loaded machine.
const frameWorkers = 2;
const framesAheadEach = 2;

const canEncodeAt =
  (fps: number): CanEncodeVideo =>
  (codec, preferHardware) =>
    canEncodeVideo(codec, {
      width: STAGE_WIDTH,
      height: STAGE_HEIGHT,
      quality: QUALITY_HIGH,
      frameRate: fps,
      ...(preferHardware ? { hardwareAcceleration: "prefer-hardware" as const } : {}),
    });

const soundCarrying = (data: SceneData) =>
  data.clips.filter((clip): clip is MediaClip => (clip.kind === "audio" || clip.kind === "video") && data.files.has(clip.file));

// The first encoder use kills this web view's process unless its media stack started first.
function warmUpMediaStack() {
  document.createElement("video").canPlayType("video/mp4");
}

export async function renderVideo(input: RenderInput): Promise<RenderedFile> {
  if (!(input.duration > 0)) throw new Error(t("editor.render.empty"));
  if (typeof VideoEncoder === "undefined") throw new Error(t("editor.render.noWebCodecs"));
  warmUpMediaStack();
  const canEncode = canEncodeAt(input.fps);
  const choice = await pickVideoCodec(canEncode);
  if (!choice) throw new Error(t("editor.render.noVideoEncoder"));
  try {
    return await renderOnce(input, choice);
  } catch (error) {
    if (!retriesInSoftware(choice, error, input.signal.aborted)) throw error;
    console.warn("Апаратний енкодер не впорався, рендеримо на процесорі:", error);
    const codec = await softwareVideoCodec(canEncode);
    if (!codec) throw error;
    return renderOnce(input, { codec, hardware: false });
  }
}

async function renderOnce(input: RenderInput, choice: EncoderChoice): Promise<RenderedFile> {
  const { data, duration, fps, signal, timings } = input;
  const bounds = input.bounds ?? stallBounds;
  const label = encoderLabel(choice, hostHardwareEncoders());
  input.onProgress({ ratio: 0, time: 0, encoder: label });

  const sounding = soundCarrying(data);
  const audioCodec = sounding.length
    ? await pickAudioCodec((codec) =>
        canEncodeAudio(codec, { numberOfChannels: AUDIO_CHANNELS, sampleRate: AUDIO_RATE, quality: QUALITY_HIGH }),
      )
    : null;
  if (sounding.length && !audioCodec) throw new Error(t("editor.render.noAudioEncoder"));
  // The encoders' measures run on their own threads while the stage is set up; a failure is
  // reported where each is awaited.
  const paceMeasured = choice.codec === "avc" ? avcStreamRate(fps, choice.hardware) : null;
  const delayMeasured = audioCodec ? encoderDelay(audioCodec, AUDIO_CHANNELS, AUDIO_RATE) : null;
  for (const measure of [paceMeasured, delayMeasured]) measure?.catch(() => {});

  const silence = new EncoderSilence();
  const upload = await openRenderUpload(input.apiUrl, signal, bounds, { timings, silence });
  const output = new Output({
    format: new Mp4OutputFormat({ fastStart: false }),
    target: new StreamTarget(upload.writable, { chunked: true, chunkSize: uploadPieceBytes }),
  });
  const cache = new InputCache();
  const mixers: AudioClipMixer[] = [];
  let audio: AudioTrackEncoder | null = null;
  const drawers: FrameDrawer[] = [];
  // Frames asked of the workers and not yet handed to the encoder, in order.
  const ahead: Promise<DrawnFrame>[] = [];
  let finalized = false;
  const encoderStall = () => ({ kind: "encoder" as const, label });
  // A failed PUT is seen here at once, before the stream target reports it.
  const checkGoing = () => {
    signal.throwIfAborted();
    const failure = upload.failure() ?? cache.stall;
    if (failure) throw failure;
  };
  // The frame handed to the encoder last, kept open until Mediabunny has taken it.
  let sending: { sample: VideoSample; added: Promise<void> } | null = null;
  const sent = async () => {
    const frame = sending;
    sending = null;
    if (!frame) return;
    try {
      await silence.bounded(frame.added, bounds.encoder, encoderStall);
    } finally {
      frame.sample.close();
    }
  };

  try {
    const opened = await Promise.allSettled(Array.from({ length: frameWorkers }, () => FrameDrawer.open(data, bounds)));
    for (const result of opened) if (result.status === "fulfilled") drawers.push(result.value);
    const refused = opened.find((result): result is PromiseRejectedResult => result.status === "rejected");
    if (refused) throw refused.reason;
    const streamRate = paceMeasured ? await bounded(paceMeasured, bounds.encoder, encoderStall) : null;
    const scale = bitrateScale(streamRate, fps);
    const video = new VideoSampleSource({
      codec: choice.codec,
      quality: QUALITY_HIGH,
      keyFrameInterval: keyFrameSeconds,
      hardwareAcceleration: choice.hardware ? "prefer-hardware" : "no-preference",
      // Mediabunny configures the encoder with the object it hands here.
      onEncoderConfig: (config) => {
        if (timings) timings.bitrate = config.bitrate;
        tuneVideoConfig(config, scale);
      },
    });
    output.addVideoTrack(video, { frameRate: fps });
    if (audioCodec && delayMeasured) {
      const delay = await bounded(delayMeasured, bounds.encoder, encoderStall);
      audio = new AudioTrackEncoder(audioCodec, AUDIO_CHANNELS, AUDIO_RATE, delay);
      output.addAudioTrack(audio.source);
    }
    await silence.bounded(output.start(), bounds.encoder, encoderStall);

    for (const clip of sounding) mixers.push(new AudioClipMixer(clip, data.files.get(clip.file)!, cache, bounds.decode));
    const total = frameCount(duration, fps);
    const reads = lastReads(data.clips);
    let asked = 0;
    const askAhead = () => {
      for (; asked < total && ahead.length < framesAheadEach * drawers.length; asked += 1) {
        const drawn = drawers[asked % drawers.length].draw(asked / fps, 1 / fps);
        drawn.catch(() => {});
        ahead.push(drawn);
      }
    };
    askAhead();
    for (const window of renderWindows(duration, fps)) {
      if (audio && window.audioFrames > 0) {
        checkGoing();
        const started = performance.now();
        const sound = await mixAudioWindow(mixers, window.start, window.end);
        await silence.bounded(audio.add(sound), bounds.encoder, encoderStall);
        if (timings) timings.audio += performance.now() - started;
      }
      for (let k = window.firstFrame; k < window.endFrame; k += 1) {
        checkGoing();
        const waitStarted = performance.now();
        const drawn = await ahead.shift()!;
        askAhead();
        const sample = new VideoSample(drawn.frame, { timestamp: k / fps, duration: 1 / fps });
        const encodeStarted = performance.now();
        // This frame goes to the encoder once the one before is in.
        try {
          checkGoing();
          await sent();
        } catch (error) {
          sample.close();
          throw error;
        }
        sending = { sample, added: video.add(sample) };
        sending.added.catch(() => {});
        if (timings) {
          const parts = { ...drawn.parts, encoding: performance.now() - encodeStarted };
          timings.drawing += parts.preparing + parts.drawing;
          timings.capture += parts.capture;
          timings.encoding += parts.encoding;
          timings.waiting = (timings.waiting ?? 0) + encodeStarted - waitStarted;
          timings.frames += 1;
          const longest = (timings.longest ??= { preparing: 0, drawing: 0, capture: 0, encoding: 0 });
          for (const part of ["preparing", "drawing", "capture", "encoding"] as const) {
            longest[part] = Math.max(longest[part], parts[part]);
          }
        }
      }
      for (const drawer of drawers) drawer.passed(window.end);
      for (const file of filesDone(reads, window.end)) {
        cache.release(file);
        reads.delete(file);
      }
      input.onProgress({ ratio: window.endFrame / total, time: Math.min(duration, window.endFrame / fps), encoder: label });
    }
    await sent();
    checkGoing();
    if (audio) await silence.bounded(audio.flush(), bounds.encoder, encoderStall);
    await silence.bounded(output.finalize(), bounds.encoder, encoderStall);
    finalized = true;
    checkGoing();
  } catch (error) {
    sending?.sample.close();
    for (const drawn of ahead) void drawn.then(({ frame }) => frame.close(), () => {});
    if (!finalized && output.state !== "canceled") await output.cancel().catch(() => {});
    // A cancelled render ends once its upload is gone, so the page may close right after.
    await upload.discard();
    throw upload.failure() ?? error;
  } finally {
    for (const mixer of mixers) mixer.close();
    audio?.close();
    // Every frame asked for is answered before its worker lets go of its stage.
    await Promise.all(drawers.map((drawer) => drawer.close()));
    cache.dispose();
  }
  try {
    return await upload.finish();
  } catch (error) {
    upload.discard();
    throw error;
  }
}
