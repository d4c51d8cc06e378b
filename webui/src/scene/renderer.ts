// One drawing routine for the preview and the export: the clips and the subtitle of any moment
// on the 1920 × 1080 stage. Views persist between frames while their clips are near the moment
// drawn (video clips, which hold their players, for as long as they exist); pictures load on
// demand.
import {
  CanvasSource,
  Container,
  Graphics,
  ImageSource,
  Sprite,
  Text,
  TextStyle,
  Texture,
  type FederatedPointerEvent,
} from "pixi.js";
import {
  backgroundBox,
  clipZIndex,
  drawnFontSize,
  editorFontFamily,
  editorFontWeight,
  fitFactor,
  lookAheadSeconds,
  maxLoadedTextures,
  outlineWidth,
  pictureUses,
  stageSize,
  subtitleZIndex,
  textResolution,
  textSignature,
  texturesToEvict,
  wrapWidth,
} from "./draw-rules";
import { clipsBetween, type DrawnSpan } from "./clip-window";
import { memoryCanvas, scopeFonts } from "./memory-canvas";
import { clipMotion, mainTrackIndex, STAGE_HEIGHT, STAGE_WIDTH } from "./motion";
import { loadPicture } from "./picture-loader";
import type { EditorClip, EditorFile, MediaClip, Motion, SubtitleStyle, Transitions } from "./project";
import { subtitleAt, type Subtitle } from "./subtitles";

export interface SceneData {
  clips: EditorClip[];
  files: ReadonlyMap<string, EditorFile>;
  subtitles: Subtitle[];
  subtitleStyle: SubtitleStyle;
  transitions: Transitions;
  motion: Motion;
}

export interface VideoSource {
  // The texture to show now; the empty texture until a first frame has arrived.
  texture: Texture;
  sync?(clip: MediaClip, time: number, playing: boolean): void;
  prepare?(clip: MediaClip, time: number): Promise<void>;
  pause?(): void;
  destroy?(): void;
}

export interface SceneRendererOptions {
  createVideo(clip: MediaClip, file: EditorFile): VideoSource;
  onClipPointerDown?(clipId: string, event: FederatedPointerEvent): void;
  // The renderer's largest texture side (MAX_TEXTURE_SIZE on WebGL).
  maxTextureSize?: number;
  // How long a picture may take to arrive before it counts as failed.
  pictureTimeoutMs?: number;
  // Pictures copied into 2D canvases kept in memory, for a stage drawn by the canvas renderer.
  picturesInCanvas?: boolean;
  // Loaded pictures kept beyond those the current frame asks for (40 unless given).
  keptPictures?: number;
  // Pictures kept at the largest size the scene draws them at, rather than their own.
  picturesAtDrawnSize?: boolean;
  // Pictures decoded by a worker, away from the page's thread.
  picturesOffThread?: boolean;
}

interface MediaView {
  kind: "media";
  root: Container;
  sprite: Sprite;
  fileKey: string;
  video?: VideoSource;
}

interface TextView {
  kind: "text";
  root: Container;
  bg: Graphics;
  text: Text;
  sig: string;
}

type View = MediaView | TextView;

interface LoadedPicture {
  texture: Texture;
  release(): void;
}

interface FailedPicture {
  error: true;
  timedOut: boolean;
}

type PictureEntry = LoadedPicture | Promise<void> | FailedPicture;

const pictureTimeoutMs = 30_000;
const defaultTextureLimit = 8192;

const isLoaded = (entry: PictureEntry | undefined): entry is LoadedPicture =>
  entry !== undefined && !(entry instanceof Promise) && "texture" in entry;

const videoSpans = new WeakMap<readonly EditorClip[], DrawnSpan[]>();

// A video clip's view holds its player, which is kept for as long as the clip exists.
function videoClips(clips: readonly EditorClip[]): DrawnSpan[] {
  let spans = videoSpans.get(clips);
  if (!spans) {
    spans = [];
    clips.forEach((clip, position) => {
      if (clip.kind === "video") spans!.push({ clip, position, start: clip.start, end: clip.start + clip.duration });
    });
    videoSpans.set(clips, spans);
  }
  return spans;
}

// The clips that get a view when `time` is drawn: those drawn then or within the look-ahead, and
// every video clip.
function viewedClips(scene: SceneData, time: number): DrawnSpan[] {
  const near = clipsBetween(scene.clips, scene.transitions, time, time + lookAheadSeconds);
  const videos = videoClips(scene.clips).filter((span) => !near.some((other) => other.clip === span.clip));
  return videos.length ? [...near, ...videos] : near;
}

class LoadTimeout extends Error {}

export class SceneRenderer {
  readonly root = new Container({ sortableChildren: true });
  readonly views = new Map<string, View>();
  readonly textures = new Map<string, PictureEntry>();
  readonly lastUsed = new Map<string, number>();
  frame = 0;
  // Grows whenever something arrives that changes what the same moment looks like (a picture
  // loaded or failed, texts to lay out again), so a caller can leave an unchanged frame undrawn.
  changes = 0;
  subtitle: TextView | null = null;
  destroyed = false;
  readonly options: SceneRendererOptions;
  private readonly textureLimit: number;

  constructor(options: SceneRendererOptions) {
    this.options = options;
    this.textureLimit = options.maxTextureSize ?? defaultTextureLimit;
  }

  async prepare(scene: SceneData, time: number): Promise<string[]> {
    const viewed = viewedClips(scene, time);
    this.syncViews(scene, viewed);
    const waits: Promise<void>[] = [];
    const visiblePictures: string[] = [];
    for (const { clip, start, end } of viewed) {
      if (clip.kind !== "image" && clip.kind !== "video") continue;
      const file = scene.files.get(clip.file);
      if (!file || !(start <= time && time < end)) continue;
      if (clip.kind === "image") {
        visiblePictures.push(file.key);
        this.imageTexture(file, scene);
        const entry = this.textures.get(file.key);
        if (entry instanceof Promise) waits.push(entry);
      } else {
        const view = this.views.get(clip.id);
        const prepared = view?.kind === "media" ? view.video?.prepare?.(clip, time) : undefined;
        if (prepared) waits.push(prepared.catch(() => {}));
      }
    }
    await Promise.all(waits);
    // Only a picture that never arrived is reported: one that failed to decode is left out of
    // the frame, and the frame goes on.
    return [...new Set(visiblePictures)].filter((key) => {
      const entry = this.textures.get(key);
      return entry !== undefined && "timedOut" in entry && entry.timedOut;
    });
  }

  render(scene: SceneData, time: number, playing: boolean, selectedId: string | null | undefined): void {
    this.frame += 1;
    const viewed = viewedClips(scene, time);
    this.syncViews(scene, viewed);
    const index = mainTrackIndex(scene.clips);
    const pointer = Boolean(this.options.onClipPointerDown);
    for (const { clip, position, start, end } of viewed) {
      const view = this.views.get(clip.id);
      if (!view) continue;
      const live = start <= time && time < end;
      view.root.zIndex = clipZIndex(clip, position, index);
      if (pointer) view.root.eventMode = clip.track === "main" && clip.id !== selectedId ? "none" : "static";
      if (view.kind === "text" && clip.kind === "text") {
        this.applyText(view, clip.text, clip.fontSize, clip.color, clip.background);
        view.root.position.set(clip.x * STAGE_WIDTH, clip.y * STAGE_HEIGHT);
        view.root.visible = live;
      } else if (view.kind === "media" && clip.kind !== "text") {
        this.renderMedia(view, clip, scene, time, playing, live);
      }
    }
    this.evictTextures();
    this.renderSubtitle(scene, time);
  }

  visibleView(clipId: string): Container | null {
    const view = this.views.get(clipId);
    return view?.root.visible ? view.root : null;
  }

  // Whether a video clip has a view: its frames change on their own.
  get showsVideo(): boolean {
    for (const view of this.views.values()) if (view.kind === "media" && view.video) return true;
    return false;
  }

  pauseVideos(): void {
    for (const view of this.views.values()) if (view.kind === "media") view.video?.pause?.();
  }

  invalidateTexts(): void {
    for (const view of this.views.values()) if (view.kind === "text") view.sig = "";
    if (this.subtitle) this.subtitle.sig = "";
    this.changes += 1;
  }

  destroy(): void {
    this.destroyed = true;
    for (const view of this.views.values()) this.destroyView(view);
    this.views.clear();
    for (const entry of this.textures.values()) if (isLoaded(entry)) entry.release();
    this.textures.clear();
    this.root.destroy({ children: true });
  }

  private renderMedia(view: MediaView, clip: MediaClip, scene: SceneData, time: number, playing: boolean, live: boolean) {
    if (view.video) {
      view.video.sync?.(clip, time, playing);
      view.sprite.texture = view.video.texture;
    } else {
      const file = scene.files.get(clip.file)!;
      if (live) {
        const texture = this.imageTexture(file, scene);
        if (texture) view.sprite.texture = texture;
      } else if (clip.start - time > 0 && clip.start - time < lookAheadSeconds) {
        this.imageTexture(file, scene);
      }
    }
    // A hidden view needs no placing: this keeps the frame's work small on long projects.
    if (!live) {
      view.root.visible = false;
      return;
    }
    const texture = view.sprite.texture;
    const fit = fitFactor(clip.fit, texture.width, texture.height);
    const motion = clipMotion(clip, time, mainTrackIndex(scene.clips), scene.transitions, scene.motion);
    view.sprite.scale.set(fit * clip.scale * motion.scale);
    view.root.position.set(clip.x * STAGE_WIDTH + motion.dx, clip.y * STAGE_HEIGHT + motion.dy);
    view.root.alpha = motion.alpha;
    // Only the empty texture means no picture: a real one-pixel picture (a colour plate) draws.
    view.root.visible = texture !== Texture.EMPTY && motion.alpha > 0;
  }

  private renderSubtitle(scene: SceneData, time: number) {
    this.subtitle ??= this.makeSubtitleView();
    const style = scene.subtitleStyle;
    const current = style.enabled ? subtitleAt(scene.subtitles, time) : null;
    if (!current) {
      this.subtitle.root.visible = false;
      return;
    }
    this.applyText(this.subtitle, current.text, style.fontSize, "#ffffff", true);
    const height = this.subtitle.text.height;
    this.subtitle.root.position.set(STAGE_WIDTH / 2, STAGE_HEIGHT * (1 - style.bottom) - height / 2);
    this.subtitle.root.visible = true;
  }

  private makeSubtitleView(): TextView {
    const view = this.makeTextView();
    view.root.zIndex = subtitleZIndex;
    this.root.addChild(view.root);
    return view;
  }

  // Views for the given clips; every other view goes.
  private syncViews(scene: SceneData, viewed: readonly DrawnSpan[]) {
    const wanted = new Set<string>();
    for (const { clip } of viewed) {
      const file = clip.kind === "text" ? undefined : scene.files.get(clip.file);
      if (clip.kind !== "text" && !file) continue;
      wanted.add(clip.id);
      const existing = this.views.get(clip.id);
      const fits =
        existing &&
        (clip.kind === "text"
          ? existing.kind === "text"
          : existing.kind === "media" && existing.fileKey === clip.file && Boolean(existing.video) === (clip.kind === "video"));
      if (fits) continue;
      if (existing) this.destroyView(existing);
      const view = clip.kind === "text" ? this.makeTextView() : this.makeMediaView(clip, file!);
      if (this.options.onClipPointerDown) {
        const report = this.options.onClipPointerDown;
        view.root.eventMode = "static";
        view.root.cursor = "move";
        view.root.on("pointerdown", (event: FederatedPointerEvent) => report(clip.id, event));
      }
      this.views.set(clip.id, view);
      this.root.addChild(view.root);
    }
    for (const [id, view] of this.views) {
      if (wanted.has(id)) continue;
      this.destroyView(view);
      this.views.delete(id);
    }
  }

  private makeMediaView(clip: MediaClip, file: EditorFile): MediaView {
    const root = new Container();
    const sprite = new Sprite(Texture.EMPTY);
    sprite.anchor.set(0.5);
    root.addChild(sprite);
    const view: MediaView = { kind: "media", root, sprite, fileKey: clip.file };
    if (clip.kind === "video") {
      view.video = this.options.createVideo(clip, file);
      sprite.texture = view.video.texture;
    }
    return view;
  }

  private makeTextView(): TextView {
    const root = new Container();
    const bg = new Graphics();
    const text = new Text({ text: "", anchor: 0.5 });
    root.addChild(bg, text);
    return { kind: "text", root, bg, text, sig: "" };
  }

  private destroyView(view: View) {
    if (view.kind === "media") view.video?.destroy?.();
    view.root.destroy({ children: true });
  }

  private applyText(view: TextView, text: string, fontSize: number, color: string, background: boolean) {
    const sig = textSignature(text, fontSize, color, background);
    if (sig === view.sig) return;
    view.sig = sig;
    const size = drawnFontSize(fontSize);
    view.text.style = new TextStyle({
      fontFamily: editorFontFamily,
      fontWeight: editorFontWeight,
      fontSize: size,
      fill: color,
      align: "center",
      wordWrap: true,
      wordWrapWidth: wrapWidth,
      breakWords: true,
      lineHeight: size * 1.25,
      ...(background ? {} : { stroke: { color: "#000000", width: outlineWidth(size), join: "round" as const } }),
    });
    view.text.text = text;
    // A big size or a long text would pass the texture limit and vanish: draw it coarser instead.
    view.text.resolution = 1;
    view.text.resolution = textResolution(view.text.width, view.text.height, this.textureLimit);
    view.bg.clear();
    if (background && text.trim() !== "") {
      const box = backgroundBox(view.text.width, view.text.height, size);
      view.bg.roundRect(box.x, box.y, box.width, box.height, box.radius).fill({ color: 0x000000, alpha: 0.6 });
    }
  }

  private imageTexture(file: EditorFile, scene: SceneData): Texture | null {
    this.lastUsed.set(file.key, this.frame);
    const entry = this.textures.get(file.key);
    if (isLoaded(entry)) return entry.texture;
    if (entry === undefined) this.textures.set(file.key, this.loadPicture(file, scene));
    return null;
  }

  private async loadPicture(file: EditorFile, scene: SceneData): Promise<void> {
    const abort = new AbortController();
    let timer: ReturnType<typeof setTimeout> | undefined;
    const timeout = new Promise<never>((_, reject) => {
      timer = setTimeout(() => {
        // The time-out first: a load that ends at once on the abort must not win the race.
        reject(new LoadTimeout());
        abort.abort();
      }, this.options.pictureTimeoutMs ?? pictureTimeoutMs);
    });
    try {
      const request = {
        url: new URL(file.url, location.href).href,
        limit: this.textureLimit,
        stage: stageSize,
        ...(this.options.picturesAtDrawnSize ? { uses: pictureUses(scene.clips, file.key, scene.motion) } : {}),
      };
      const bitmap = await Promise.race([loadPicture(request, abort.signal, Boolean(this.options.picturesOffThread)), timeout]);
      if (this.destroyed) {
        bitmap.close();
        return;
      }
      this.textures.set(file.key, this.options.picturesInCanvas ? canvasPicture(bitmap) : bitmapPicture(bitmap));
      this.changes += 1;
    } catch (error) {
      if (!this.destroyed) this.textures.set(file.key, { error: true, timedOut: error instanceof LoadTimeout });
      this.changes += 1;
    } finally {
      clearTimeout(timer);
    }
  }

  private evictTextures() {
    const loaded = [...this.textures].filter(([, entry]) => isLoaded(entry)).map(([key]) => key);
    const kept = this.options.keptPictures ?? maxLoadedTextures;
    for (const key of texturesToEvict(loaded, this.lastUsed, this.frame, kept)) {
      const picture = this.textures.get(key) as LoadedPicture;
      for (const view of this.views.values()) {
        if (view.kind === "media" && view.sprite.texture === picture.texture) view.sprite.texture = Texture.EMPTY;
      }
      picture.release();
      this.textures.delete(key);
    }
  }
}

function bitmapPicture(bitmap: ImageBitmap): LoadedPicture {
  const texture = new Texture({ source: new ImageSource({ resource: bitmap }) });
  return {
    texture,
    release() {
      texture.destroy(true);
      bitmap.close();
    },
  };
}

// This web view's 2D canvas draws a scaled picture from a canvas kept in memory in less than half
// the time it takes from an image bitmap: it filters it with coarser weights (a level off on
// average, more on sharp edges) where the bitmap is filtered exactly.
function canvasPicture(bitmap: ImageBitmap): LoadedPicture {
  const canvas = memoryCanvas(bitmap.width, bitmap.height);
  (canvas.getContext("2d", { willReadFrequently: true }) as CanvasDrawImage | null)?.drawImage(bitmap, 0, 0);
  bitmap.close();
  const texture = new Texture({ source: new CanvasSource({ resource: canvas }) });
  return {
    texture,
    release() {
      texture.destroy(true);
      // Gives the pixels back now rather than when the canvas is collected.
      canvas.width = 0;
      canvas.height = 0;
    },
  };
}

export async function loadEditorFont(): Promise<void> {
  try {
    // Both scripts, so the Latin and the Cyrillic faces are both in before the first frame.
    await scopeFonts().load(`${editorFontWeight} 48px "${editorFontFamily[0]}"`, "Aa Бб Її");
  } catch {
    // The stage falls back to the next family; the text is laid out again once it arrives.
  }
}
