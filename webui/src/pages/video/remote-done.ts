import { useEffect, useState } from "react";
import { api } from "../../lib/api";

// A done flag that the backend answers: asked again whenever `trigger` changes; only the
// newest question's answer counts, and a failure keeps the last value.
export function useRemoteDone<T>(url: string, isDone: (answer: T) => boolean, trigger: string): boolean {
  const [done, setDone] = useState(false);
  useEffect(() => {
    let current = true;
    api<T>(url).then(
      (answer) => {
        if (current) setDone(isDone(answer));
      },
      () => {},
    );
    return () => {
      current = false;
    };
  }, [url, isDone, trigger]);
  return done;
}

interface StoredScenes {
  scenes?: { images?: unknown[] }[];
}

export const scenesDone = (answer: StoredScenes): boolean =>
  Array.isArray(answer?.scenes) &&
  answer.scenes.length > 0 &&
  answer.scenes.every((scene) => Array.isArray(scene.images) && scene.images.length > 0);

// Scene clips are listed beside the rendered videos; only a render counts.
export const editorDone = (answer: { id?: unknown }[]): boolean =>
  Array.isArray(answer) && answer.some((item) => typeof item.id === "string" && !item.id.startsWith("scene-"));
