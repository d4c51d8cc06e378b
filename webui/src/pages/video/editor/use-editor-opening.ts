// Opening the editor: each time its tab is shown, the file lists are loaded and the project is
// laid out from them (read from storage only the first time); the lists can be loaded again on
// demand. The images go to the page, which keeps them.
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import type { PlaybackClock } from "../../../scene/clock";
import { loadFiles, type EditorLists } from "../../../scene/editor-api";
import { openEditor } from "../../../scene/opening";
import type { EditorProject } from "../../../scene/project";
import { sameImageList } from "../image-list";
import type { ImageRecord } from "../records";

// What the opening reads when it starts, not what it was when the hook was set up.
export interface OpeningSource {
  transcript: string;
  images: ImageRecord[];
  project: EditorProject | null;
  onImagesChange: (images: ImageRecord[]) => void;
}

export type Lists = Pick<EditorLists, "audio" | "videos">;
const emptyLists: Lists = { audio: [], videos: [] };

// The backend's image list holds the whole records the page keeps.
const pageImages = (lists: EditorLists) => lists.images as ImageRecord[];

// The page redraws every step that shows its pictures when given a new list, so a list that
// shows the same files is not handed over, by the page's own rule.
function handImages(source: OpeningSource, lists: EditorLists) {
  const images = pageImages(lists);
  if (!sameImageList(images, source.images)) source.onImagesChange(images);
}

export function useEditorOpening(
  apiUrl: string,
  active: boolean,
  clock: PlaybackClock,
  source: RefObject<OpeningSource>,
  onOpened: (project: EditorProject) => void,
) {
  const [lists, setLists] = useState<Lists>(emptyLists);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const loadedOnce = useRef(false);
  const opened = useRef(onOpened);
  useEffect(() => {
    opened.current = onOpened;
  });

  // Null when the load failed.
  const reloadFiles = useCallback(async () => {
    setLoading(true);
    const loaded = await loadFiles(apiUrl);
    setLoading(false);
    if (!loaded.lists) {
      setError(loaded.error);
      return null;
    }
    setLists({ audio: loaded.lists.audio, videos: loaded.lists.videos });
    handImages(source.current, loaded.lists);
    return loaded.lists;
  }, [apiUrl, source]);

  useEffect(() => {
    if (!active) {
      clock.pause();
      return;
    }
    let current = true;
    const open = async () => {
      setLoading(true);
      const { transcript, images, project } = source.current;
      const result = await openEditor(apiUrl, { transcript, images, project: loadedOnce.current ? project : null });
      setLoading(false);
      if (!current) return;
      loadedOnce.current = true;
      if (result.lists) {
        setLists({ audio: result.lists.audio, videos: result.lists.videos });
        handImages(source.current, result.lists);
      } else {
        setError(result.error);
      }
      opened.current(result.project);
    };
    void open();
    return () => {
      current = false;
    };
  }, [active, apiUrl, clock, source]);

  return { lists, loading, error, setError, reloadFiles };
}
