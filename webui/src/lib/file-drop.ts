import { useState, type DragEvent } from "react";

// A drop zone's files and its highlight. A desktop drop reaches the page from the window host
// as dragenter, dragover and drop at the drop point, with no dragleave, so the drop itself
// ends the highlight; its files may come as a list rather than a FileList.
export function useFileDrop(onFiles: (files: File[]) => void) {
  const [over, setOver] = useState(false);
  const hover = (event: DragEvent<HTMLElement>) => {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = "copy";
    setOver(true);
  };
  const handlers = {
    onDragEnter: hover,
    onDragOver: hover,
    onDragLeave: (event: DragEvent<HTMLElement>) => {
      if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setOver(false);
    },
    onDrop: (event: DragEvent<HTMLElement>) => {
      event.preventDefault();
      setOver(false);
      const files = Array.from<File>(event.dataTransfer?.files ?? []);
      if (files.length) onFiles(files);
    },
  };
  return { over, handlers };
}
