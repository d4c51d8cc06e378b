// No render waits forever: every step that waits on something outside the page (a picture, a
// clip's decoder, the encoder, the backend) has a bound, and passing it ends the render.
import { t } from "../lib/i18n";

export interface StallBounds {
  // Milliseconds a picture may take to arrive.
  picture: number;
  // Milliseconds a clip's file may take to open or to give its next frame or sound.
  decode: number;
  // Milliseconds the encoder may take to accept a frame or a window of sound.
  encoder: number;
  // Milliseconds the backend may take to answer one call of the upload.
  request: number;
}

export const stallBounds: Readonly<StallBounds> = Object.freeze({
  picture: 30_000,
  decode: 30_000,
  encoder: 30_000,
  request: 60_000,
});

// What stalled, shown after the render failure text: a file's name, or the step's own message.
export type StallStage =
  | { kind: "file"; name: string }
  | { kind: "encoder"; label: "gpu" | "cpu" }
  | { kind: "upload"; messageKey: string };

function stageText(stage: StallStage): string {
  switch (stage.kind) {
    case "file":
      return `“${stage.name}”`;
    case "encoder":
      return t(`editor.render.${stage.label}`);
    case "upload":
      return t(stage.messageKey);
  }
}

export class StallError extends Error {
  readonly stage: StallStage;

  constructor(stage: StallStage) {
    super(`${t("editor.render.failed")} (${stageText(stage)})`);
    this.name = "StallError";
    this.stage = stage;
  }
}

// The promise's own outcome, or a StallError once `ms` have passed without one.
export function bounded<T>(promise: Promise<T>, ms: number, stage: () => StallStage): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new StallError(stage())), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}
