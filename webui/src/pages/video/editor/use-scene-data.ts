// What the preview, the timeline and the render draw: the project's clips and effects with the
// files they use and the subtitles left after the cuts.
import { useMemo } from "react";
import { editorFiles } from "../../../scene/editor-api";
import { layoutAudioLength } from "../../../scene/layout";
import {
  defaultMotion,
  defaultSubtitleStyle,
  defaultTransitions,
  projectDuration,
  type EditorProject,
} from "../../../scene/project";
import type { SceneData } from "../../../scene/renderer";
import { cutSubtitles, transcriptSubtitles } from "../../../scene/subtitles";
import type { ImageRecord } from "../records";
import type { Lists } from "./use-editor-opening";

export function useSceneData(project: EditorProject | null, lists: Lists, images: ImageRecord[], transcript: string) {
  const files = useMemo(() => editorFiles(lists.videos, lists.audio, images), [lists, images]);
  const fileMap = useMemo(() => new Map(files.map((file) => [file.key, file])), [files]);
  const subtitles = useMemo(
    () => transcriptSubtitles(transcript, layoutAudioLength(lists.audio)),
    [transcript, lists.audio],
  );
  const clips = useMemo(() => project?.clips ?? [], [project]);
  const subtitleStyle = project?.subtitles ?? defaultSubtitleStyle;
  const transitions = project?.transitions ?? defaultTransitions;
  const motion = project?.motion ?? defaultMotion;
  const cuts = project?.cuts;
  const shownSubtitles = useMemo(() => cutSubtitles(subtitles, cuts ?? []), [subtitles, cuts]);
  const duration = projectDuration(clips, subtitleStyle.enabled ? shownSubtitles : null);
  const sceneData = useMemo<SceneData>(
    () => ({ clips, files: fileMap, subtitles: shownSubtitles, subtitleStyle, transitions, motion }),
    [clips, fileMap, shownSubtitles, subtitleStyle, transitions, motion],
  );
  const usedKeys = useMemo(() => new Set(clips.flatMap((clip) => (clip.kind === "text" ? [] : [clip.file]))), [clips]);
  return { files, usedKeys, duration, sceneData };
}
