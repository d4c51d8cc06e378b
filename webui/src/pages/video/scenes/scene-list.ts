import { useCallback, useEffect, useRef, useState } from "react";
import { api, ApiError } from "../../../lib/api";
import { t } from "../../../lib/i18n";
import {
  editPrompt,
  keepUnsavedPrompts,
  promptsUpdate,
  readScenes,
  withoutClip,
  type PromptName,
  type StoredScene,
} from "./scene-rules";
import { PromptEdits } from "./prompt-edits";

export const PROMPT_SAVE_DELAY_MS = 800;

const messageOf = (error: unknown, fallbackKey: string) => (error instanceof ApiError ? error.message : t(fallbackKey));

// The stored scene list while the step is shown, with prompt edits saved by themselves: 800 ms
// after the last edit, and at once when the step goes. A failed save keeps its keys for the next.
export function useSceneList(videoApiUrl: string, active: boolean, reloadKey: string) {
  const [scenes, setScenes] = useState<StoredScene[] | null>(null);
  const [error, setError] = useState("");
  const [savesRunning, setSavesRunning] = useState(0);
  const [reloads, setReloads] = useState(0);
  // Timers and late answers read what is shown now, not what was shown when they started.
  const shown = useRef<StoredScene[] | null>(null);
  const edits = useRef(new PromptEdits());
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const show = useCallback((next: StoredScene[]) => {
    shown.current = next;
    setScenes(next);
  }, []);

  useEffect(() => {
    if (!active) return;
    let current = true;
    const started = edits.current.loadStarted();
    api<unknown>(videoApiUrl + "/scenes").then(
      (answer) => {
        if (!current) return;
        show(keepUnsavedPrompts(readScenes(answer), shown.current, edits.current.keptOver(started)));
        setError("");
      },
      (failure) => {
        if (current) setError(messageOf(failure, "scenes.loadFailed"));
      },
    );
    return () => {
      current = false;
    };
  }, [active, videoApiUrl, reloadKey, reloads, show]);

  const save = useCallback(() => {
    clearTimeout(timer.current);
    timer.current = undefined;
    const list = shown.current;
    if (!list) return;
    const keys = edits.current.takeUnsaved();
    if (!keys.length) return;
    setSavesRunning((count) => count + 1);
    api(videoApiUrl + "/scenes/prompts", {
      method: "PUT",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(promptsUpdate(list, keys)),
    })
      .then(
        () => {
          edits.current.saveEnded(keys, true);
          setError("");
        },
        (failure) => {
          edits.current.saveEnded(keys, false);
          setError(messageOf(failure, "scenes.saveFailed"));
        },
      )
      .finally(() => setSavesRunning((count) => count - 1));
  }, [videoApiUrl]);

  // Leaving the page sends what is still unsaved.
  useEffect(() => () => save(), [save]);

  const edit = useCallback(
    (key: string, name: PromptName, value: string) => {
      if (!shown.current) return;
      show(editPrompt(shown.current, key, name, value));
      edits.current.edit(key);
      clearTimeout(timer.current);
      timer.current = setTimeout(save, PROMPT_SAVE_DELAY_MS);
    },
    [save, show],
  );

  const reload = useCallback(() => setReloads((count) => count + 1), []);

  const removeClip = useCallback(
    (clipId: string) => {
      if (shown.current) show(withoutClip(shown.current, clipId));
    },
    [show],
  );

  return { scenes, error, setError, saving: savesRunning > 0, edit, reload, removeClip };
}
