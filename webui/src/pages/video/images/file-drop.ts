import { useState, type DragEvent, type KeyboardEvent } from "react";
import { imageExtensions, imageMimeTypes } from "../../../lib/transcript";

export type DragLook = "none" | "accept" | "reject";

export const imageAccept = [...imageExtensions, ...imageMimeTypes].join(",");

export const zoneLookClass: Record<DragLook, string> = {
  none: "border-gray-300 bg-gray-50 hover:border-brand-500 dark:border-gray-700 dark:bg-gray-900",
  accept: "border-brand-500 bg-brand-50 dark:bg-brand-500/10",
  reject: "border-error-500 bg-error-50 dark:bg-error-500/10",
};

// Enter or Space on a drop zone opens its file chooser.
export function opensChooser(event: KeyboardEvent<HTMLElement>, open: () => void) {
  if (event.key !== "Enter" && event.key !== " ") return;
  event.preventDefault();
  open();
}

// What a drag shows about its items: only their kind and type are known before the drop.
export interface DraggedItem {
  kind: string;
  type: string;
}

const isPicture = (item: DraggedItem) => item.kind === "file" && (imageMimeTypes as readonly string[]).includes(item.type);

export const picturesOnly = (items: readonly DraggedItem[]): boolean => items.length > 0 && items.every(isPicture);

export const onePicture = (items: readonly DraggedItem[]): boolean => items.length === 1 && isPicture(items[0]);

// A desktop drop reaches the page from the window host as dragenter, dragover and drop at the
// drop point, with the files and no dragleave: the look ends at the drop, and every dropped
// file is handed on whatever the look said.
export function useFileDrop(accepts: (items: readonly DraggedItem[]) => boolean, onFiles: (files: File[]) => void) {
  const [look, setLook] = useState<DragLook>("none");

  const onDragEnter = (event: DragEvent<HTMLElement>) => {
    event.preventDefault();
    setLook(accepts(Array.from(event.dataTransfer?.items ?? [])) ? "accept" : "reject");
  };
  const onDragOver = (event: DragEvent<HTMLElement>) => {
    event.preventDefault();
  };
  const onDragLeave = (event: DragEvent<HTMLElement>) => {
    if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setLook("none");
  };
  const onDrop = (event: DragEvent<HTMLElement>) => {
    event.preventDefault();
    setLook("none");
    onFiles(Array.from(event.dataTransfer?.files ?? []));
  };

  return { look, dropHandlers: { onDragEnter, onDragOver, onDragLeave, onDrop } };
}
