// The video's files as the editor lists them; the pictures among them go to the page, which
// keeps the image list of every step.
import { useCallback, useLayoutEffect, useRef, useState } from "react";
import { loadFiles, type EditorLists } from "../../../scene/editor-api";
import type { ImageRecord } from "../records";
import type { FileLists } from "./use-scene-data";

const emptyLists: FileLists = { audio: [], videos: [] };

export function useEditorFiles(apiUrl: string, onImagesChange: (images: ImageRecord[]) => void) {
  const [lists, setLists] = useState<FileLists>(emptyLists);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const latestOnImagesChange = useRef(onImagesChange);
  useLayoutEffect(() => {
    latestOnImagesChange.current = onImagesChange;
  });

  const take = useCallback((loaded: EditorLists) => {
    setLists({ audio: loaded.audio, videos: loaded.videos });
    // The backend's image list holds the whole records the page keeps.
    latestOnImagesChange.current(loaded.images as ImageRecord[]);
  }, []);

  // Null when the load failed.
  const reload = useCallback(async () => {
    setLoading(true);
    const loaded = await loadFiles(apiUrl);
    setLoading(false);
    if (!loaded.lists) {
      setError(loaded.error);
      return null;
    }
    take(loaded.lists);
    return loaded.lists;
  }, [apiUrl, take]);

  return { lists, loading, setLoading, error, setError, take, reload };
}
