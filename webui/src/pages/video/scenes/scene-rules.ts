// The scenes step's rules apart from drawing: reading the stored list, keeping unsaved prompt
// edits across a reload, the prompt update, and what a scene shows.
import { currentLocale } from "../../../lib/i18n";
import type { SceneRecord } from "../../../lib/transcript";
import type { ImageRecord } from "../records";

export interface ClipRecord {
  id: string;
  videoId?: string;
  name: string;
  type: string;
  size: number;
  url: string;
  createdAt: string;
}

export const promptNames = ["imagePrompt", "imageAnimationPrompt", "videoPrompt"] as const;
export type PromptName = (typeof promptNames)[number];
export type ScenePrompts = Record<PromptName, string>;

// The scene record the page sends, with what the backend attached and the prompts.
export interface StoredScene extends SceneRecord, ScenePrompts {
  images: string[];
  videos: string[];
  imageItems: ImageRecord[];
  videoItems: ClipRecord[];
}

const textOr = (value: unknown, fallback: string) => (typeof value === "string" ? value : fallback);
const listOf = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

// The answer of the scenes route; missing prompts and lists read as empty.
export function readScenes(answer: unknown): StoredScene[] {
  const scenes = listOf<Record<string, unknown>>((answer as { scenes?: unknown } | null)?.scenes);
  return scenes
    .filter((scene) => scene !== null && typeof scene === "object")
    .map((scene) => ({
      number: typeof scene.number === "number" ? scene.number : 0,
      key: textOr(scene.key, ""),
      start: typeof scene.start === "string" ? scene.start : null,
      end: typeof scene.end === "string" ? scene.end : null,
      duration: typeof scene.duration === "number" && Number.isFinite(scene.duration) ? scene.duration : null,
      text: textOr(scene.text, ""),
      images: listOf<string>(scene.images),
      videos: listOf<string>(scene.videos),
      imageItems: listOf<ImageRecord>(scene.imageItems),
      videoItems: listOf<ClipRecord>(scene.videoItems),
      imagePrompt: textOr(scene.imagePrompt, ""),
      imageAnimationPrompt: textOr(scene.imageAnimationPrompt, ""),
      videoPrompt: textOr(scene.videoPrompt, ""),
    }));
}

const promptsOf = (scene: ScenePrompts): ScenePrompts => ({
  imagePrompt: scene.imagePrompt,
  imageAnimationPrompt: scene.imageAnimationPrompt,
  videoPrompt: scene.videoPrompt,
});

// A reloaded list keeps the prompts shown so far for the keys whose edits it may not hold yet.
export function keepUnsavedPrompts(
  loaded: StoredScene[],
  shown: readonly StoredScene[] | null,
  kept: ReadonlySet<string>,
): StoredScene[] {
  if (!shown || kept.size === 0) return loaded;
  const shownByKey = new Map(shown.map((scene) => [scene.key, scene]));
  return loaded.map((scene) => {
    const before = kept.has(scene.key) ? shownByKey.get(scene.key) : undefined;
    return before ? { ...scene, ...promptsOf(before) } : scene;
  });
}

// Scenes that share a key share their prompts on the backend, so an edit shows on all of them:
// otherwise the update would carry whichever of them came last.
export function editPrompt(scenes: readonly StoredScene[], key: string, name: PromptName, value: string): StoredScene[] {
  return scenes.map((scene) => (scene.key === key ? { ...scene, [name]: value } : scene));
}

export function promptsUpdate(scenes: readonly StoredScene[], keys: Iterable<string>): { prompts: Record<string, ScenePrompts> } {
  const wanted = new Set(keys);
  return {
    prompts: Object.fromEntries(scenes.filter((scene) => wanted.has(scene.key)).map((scene) => [scene.key, promptsOf(scene)])),
  };
}

// Clips made from a picture carry its name, alone or followed by "_" and a number.
export function relatedClips<T extends { name: string }>(pictureName: string, clips: readonly T[]): T[] {
  const base = pictureName.toLowerCase();
  return clips.filter((clip) => {
    const name = clip.name.toLowerCase();
    return name === base || (name.startsWith(base + "_") && /^\d+$/.test(name.slice(base.length + 1)));
  });
}

export const withoutClip = (scenes: readonly StoredScene[], clipId: string): StoredScene[] =>
  scenes.map((scene) =>
    scene.videoItems.some((clip) => clip.id === clipId)
      ? { ...scene, videoItems: scene.videoItems.filter((clip) => clip.id !== clipId) }
      : scene,
  );

// Every image prompt for pasting elsewhere: trimmed, the empty ones left out, one empty line apart.
export const imagePromptsText = (scenes: readonly StoredScene[]): string =>
  scenes
    .map((scene) => scene.imagePrompt.trim())
    .filter(Boolean)
    .join("\n\n");

export function sceneTimesText(scene: Pick<StoredScene, "start" | "end">): string {
  if (scene.start === null) return "—";
  return `${scene.start} – ${scene.end ?? "…"}`;
}

export const durationNumber = (seconds: number): string =>
  new Intl.NumberFormat(currentLocale(), { maximumFractionDigits: 1 }).format(seconds);
