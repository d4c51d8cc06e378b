// The automatic layout: the audio end to end, each scene picture from its scene's start to the
// next picture, rebuilt at every opening and merged with what the user placed by hand.
import { fileNameScene, fileNameTime, isMergedTrack, nameCollator } from "../lib/transcript";
import { applyCuts } from "./cuts";
import {
  audioFileKey,
  clipEnd,
  imageFileKey,
  makeMediaClip,
  minClipDuration,
  newProject,
  type EditorClip,
  type EditorFile,
  type EditorProject,
} from "./project";
import { subtitleIndex, type Subtitle } from "./subtitles";

export interface AudioRecord {
  id: string;
  name: string;
  url: string;
  duration?: number | null;
  source?: unknown;
}

export interface ImageRecord {
  id: string;
  name: string;
  url: string;
}

const lastMinImageLength = 5;

// The tracks the layout places: the joined ones when there are any, else every track.
export function layoutAudioTracks<T extends AudioRecord>(audio: readonly T[]): T[] {
  const merged = audio.filter(isMergedTrack);
  return merged.length ? merged : [...audio];
}

const measured = (track: AudioRecord): track is AudioRecord & { duration: number } =>
  typeof track.duration === "number" && track.duration > 0;

export function layoutAudioLength(audio: readonly AudioRecord[]): number {
  return layoutAudioTracks(audio)
    .filter(measured)
    .reduce((sum, track) => sum + track.duration, 0);
}

export function audioEditorFile(track: AudioRecord): EditorFile {
  const file: EditorFile = { key: audioFileKey(track.id), kind: "audio", name: track.name, url: track.url };
  if (measured(track)) file.duration = track.duration;
  file.source = isMergedTrack(track) ? "merged" : "original";
  return file;
}

export const imageEditorFile = (image: ImageRecord): EditorFile => ({
  key: imageFileKey(image.id),
  kind: "image",
  name: image.name,
  url: image.url,
});

const isVariant = (name: string) => /\p{L}$/u.test(name);

const nameOrder = (a: ImageRecord, b: ImageRecord) => nameCollator.compare(a.name, b.name);

// The backend lists pictures in its natural order, for the usual names this one already: checking
// that costs a compare a picture, far fewer than a sort, which would give the same list.
function byName(images: readonly ImageRecord[]): readonly ImageRecord[] {
  for (let i = 1; i < images.length; i += 1) {
    if (nameOrder(images[i - 1], images[i]) > 0) return [...images].sort(nameOrder);
  }
  return images;
}

function imageStarts(images: readonly ImageRecord[], subtitles: readonly Subtitle[]) {
  const index = subtitleIndex(subtitles);
  const byNumber = new Map<number, Subtitle>();
  for (const subtitle of subtitles) if (!byNumber.has(subtitle.number)) byNumber.set(subtitle.number, subtitle);
  const candidates: { image: ImageRecord; start: number }[] = [];
  for (const image of byName(images)) {
    if (isVariant(image.name)) continue;
    const code = fileNameTime(image.name);
    const number = fileNameScene(image.name, index);
    const scene = number === null ? undefined : byNumber.get(number);
    let start: number;
    if (code !== null) start = scene?.timed ? scene.start : code;
    else if (scene) start = scene.start;
    else continue;
    candidates.push({ image, start });
  }
  // Array sorting is stable: equal starts keep name order.
  return candidates.sort((a, b) => a.start - b.start);
}

export function autoLayoutProject(
  audio: readonly AudioRecord[] | null | undefined,
  images: readonly ImageRecord[] | null | undefined,
  subtitles: readonly Subtitle[] | null | undefined,
): EditorProject {
  const clips: EditorClip[] = [];
  let audioEnd = 0;
  for (const track of layoutAudioTracks(audio ?? []).filter(measured)) {
    const clip = makeMediaClip(audioEditorFile(track), audioEnd, "audio");
    clips.push(clip);
    audioEnd = clipEnd(clip);
  }

  const chosen: { image: ImageRecord; start: number }[] = [];
  for (const candidate of imageStarts(images ?? [], subtitles ?? [])) {
    if (audioEnd > 0 && chosen.length && candidate.start > audioEnd - minClipDuration) break;
    const last = chosen.at(-1);
    if (!last || candidate.start >= last.start + minClipDuration) chosen.push(candidate);
  }
  if (chosen.length) chosen[0] = { ...chosen[0], start: 0 };
  const subtitlesEnd = (subtitles ?? []).reduce((end, subtitle) => Math.max(end, subtitle.end), 0);
  chosen.forEach(({ image, start }, i) => {
    const end =
      i + 1 < chosen.length
        ? chosen[i + 1].start
        : audioEnd > 0
          ? audioEnd
          : Math.max(subtitlesEnd, start + lastMinImageLength);
    clips.push({ ...makeMediaClip(imageEditorFile(image), start, "main"), duration: end - start });
  });

  return newProject(clips);
}

const layoutOwned = (clip: EditorClip) => clip.kind === "audio" || (clip.kind === "image" && clip.track === "main");

export function mergeProjectLayout(project: EditorProject, layout: EditorProject): EditorProject {
  return {
    ...project,
    clips: [...project.clips.filter((clip) => !layoutOwned(clip)), ...applyCuts(layout.clips, project.cuts)],
  };
}
