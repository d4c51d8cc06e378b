// The editor stage alone, for the browser tests: one 1920 × 1080 canvas drawn by one
// SceneRenderer, and the engine's functions on `window.editorHarness`.
import "@fontsource-variable/onest";
import { Texture } from "pixi.js";
import { splitSentences } from "../lib/transcript";
import { PlaybackClock, syncMediaElement } from "../scene/clock";
import * as cuts from "../scene/cuts";
import { probeDuration } from "../lib/duration-probe";
import { loadFiles, loadProject, saveProject } from "../scene/editor-api";
import { autoLayoutProject, mergeProjectLayout } from "../scene/layout";
import { clipMotion, mainTrackIndex, visibleEnd } from "../scene/motion";
import { openEditor } from "../scene/opening";
import * as model from "../scene/project";
import { loadEditorFont, SceneRenderer, type SceneData } from "../scene/renderer";
import { createStage, type StageRenderer } from "../scene/stage";
import * as subtitles from "../scene/subtitles";
import { formatTime, parseTimeText } from "../scene/time-text";
import { renderVideo, type RenderFps, type RenderProgress, type RenderTimings } from "../render-video/render";
import type { StallBounds } from "../render-video/stall";

type EditorFile = model.EditorFile;
type HarnessScene = Omit<SceneData, "files"> & { files: EditorFile[] | ReadonlyMap<string, EditorFile> };

const query = new URLSearchParams(location.search);
const kind: StageRenderer = query.get("renderer") === "canvas" ? "canvas" : "webgl";
const canvas = document.createElement("canvas");
canvas.style.cssText = "position:fixed;left:0;top:0;width:1920px;height:1080px;display:block";
document.body.append(canvas);

const stage = await createStage(canvas, kind, { preserveDrawingBuffer: true });
// No video decoding here: a video clip shows the empty texture, as before its first frame.
const renderer = new SceneRenderer({
  createVideo: () => ({ texture: Texture.EMPTY }),
  maxTextureSize: stage.maxTextureSize,
  pictureTimeoutMs: Number(query.get("pictureTimeout")) || undefined,
});
stage.app.stage.addChild(renderer.root);
await loadEditorFont();
stage.app.render();

const sceneData = (scene: HarnessScene): SceneData => ({
  ...scene,
  files: scene.files instanceof Map ? scene.files : new Map((scene.files as EditorFile[]).map((file) => [file.key, file])),
});

async function draw(scene: HarnessScene, time: number): Promise<string[]> {
  const data = sceneData(scene);
  const timedOut = await renderer.prepare(data, time);
  renderer.render(data, time, false, null);
  stage.app.render();
  return timedOut;
}

// The stage's pixels at the given points, read back as [r, g, b] each.
function pixels(points: [number, number][]): number[][] {
  const copy = document.createElement("canvas");
  copy.width = canvas.width;
  copy.height = canvas.height;
  const context = copy.getContext("2d", { willReadFrequently: true })!;
  context.drawImage(canvas, 0, 0);
  return points.map(([x, y]) => [...context.getImageData(x, y, 1, 1).data.slice(0, 3)]);
}

interface HarnessRender {
  apiUrl: string;
  data: HarnessScene;
  duration: number;
  fps: RenderFps;
  bounds?: StallBounds;
  // Cancels once a progress report reaches this ratio.
  cancelAt?: number;
}

// A render as the panel starts it; its outcome, every progress report and the time each part took.
async function render({ apiUrl, data, duration, fps, bounds, cancelAt }: HarnessRender) {
  const controller = new AbortController();
  const progress: RenderProgress[] = [];
  const timings: RenderTimings = { frames: 0, drawing: 0, capture: 0, encoding: 0, audio: 0, upload: 0, bytes: 0 };
  const onProgress = (report: RenderProgress) => {
    progress.push(report);
    if (cancelAt !== undefined && report.ratio >= cancelAt) controller.abort();
  };
  const started = performance.now();
  try {
    const file = await renderVideo({ apiUrl, data: sceneData(data), duration, fps, signal: controller.signal, onProgress, bounds, timings });
    return { file, progress, timings, ms: performance.now() - started };
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    return { error: message, cancelled: controller.signal.aborted, progress, timings, ms: performance.now() - started };
  }
}

async function openProject(apiUrl: string, transcript: string) {
  const { project, subtitles, files } = await openEditor(apiUrl, { transcript, images: [], project: null });
  return { project, subtitles, files };
}

Object.assign(window, {
  editorHarness: {
    renderer: stage.renderer,
    sceneRenderer: renderer,
    app: stage.app,
    maxTextureSize: stage.maxTextureSize,
    // The model's and the cut and subtitle rules' functions, constants beside them.
    ...model,
    ...cuts,
    ...subtitles,
    splitSentences,
    autoLayoutProject,
    mergeProjectLayout,
    probeDuration,
    parseTimeText,
    formatTime,
    SceneRenderer,
    mainTrackIndex,
    clipMotion,
    visibleEnd,
    loadEditorFont,
    PlaybackClock,
    syncMediaElement,
    loadFiles,
    loadProject,
    saveProject,
    openProject,
    draw,
    pixels,
    snapshot: () => canvas.toDataURL("image/png"),
    render,
  },
});
