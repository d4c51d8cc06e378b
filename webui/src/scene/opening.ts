// Opening the editor: the file lists (and, the first time, the stored document) are loaded, a
// fresh layout is built from them and the transcript, and merged into the project.
import { editorFiles, loadFiles, loadProject, type EditorLists } from "./editor-api";
import { autoLayoutProject, layoutAudioLength, mergeProjectLayout, type ImageRecord } from "./layout";
import { parseProject, type EditorFile, type EditorProject } from "./project";
import { cutSubtitles, transcriptSubtitles, type Subtitle } from "./subtitles";

export interface OpeningInput {
  transcript: string;
  // The page's image list, used when the lists cannot be loaded.
  images: readonly ImageRecord[];
  // The project in memory; none the first time, when the stored one is read.
  project: EditorProject | null;
}

export interface Opening {
  project: EditorProject;
  // In output time, as shown and rendered.
  subtitles: Subtitle[];
  files: EditorFile[];
  // The loaded lists, or null when they failed to load (then `error` says why).
  lists: EditorLists | null;
  error: string | null;
}

export async function openEditor(apiUrl: string, input: OpeningInput): Promise<Opening> {
  const [loaded, stored] = await Promise.all([
    loadFiles(apiUrl),
    input.project ? Promise.resolve(null) : loadProject(apiUrl),
  ]);
  const audio = loaded.lists?.audio ?? [];
  const images = loaded.lists?.images ?? input.images;
  const subtitles = transcriptSubtitles(input.transcript, layoutAudioLength(audio));
  const layout = autoLayoutProject(audio, images, subtitles);
  const base = input.project ?? parseProject(stored);
  const project = base ? mergeProjectLayout(base, layout) : layout;
  return {
    project,
    subtitles: cutSubtitles(subtitles, project.cuts),
    files: editorFiles(loaded.lists?.videos ?? [], audio, images),
    lists: loaded.lists,
    error: loaded.error,
  };
}
