// What a preview frame is drawn from. Drawing the stage takes the page's thread for most of a
// frame here (a software-drawn 1920 × 1080 canvas), so a frame whose inputs are all as they were
// when the last one was drawn, which would give the same pixels again, is not drawn.
import type { PreviewInput } from "./preview-stage";

export interface FrameInputs {
  time: number;
  selectedId: string | null;
  scene: readonly unknown[];
  // The renderer's count of arrivals (pictures, text layouts) that change the same moment's look.
  changes: number;
}

export function frameInputs(input: PreviewInput, changes: number): FrameInputs {
  const { clips, files, subtitles, subtitleStyle, transitions, motion } = input;
  return {
    time: input.clock.time,
    selectedId: input.selectedId,
    scene: [clips, files, subtitles, subtitleStyle, transitions, motion],
    changes,
  };
}

export function sameFrame(drawn: FrameInputs | null, next: FrameInputs): boolean {
  return (
    drawn !== null &&
    drawn.time === next.time &&
    drawn.selectedId === next.selectedId &&
    drawn.changes === next.changes &&
    drawn.scene.length === next.scene.length &&
    drawn.scene.every((part, i) => part === next.scene[i])
  );
}
