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
  return raced(promise, ms, () => 0, stage);
}

// The promise raced against a timer that fires after `first` ms and then whenever `left()` says,
// until it says no time is left.
function raced<T>(promise: Promise<T>, first: number, left: () => number, stage: () => StallStage): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    const check = () => {
      const ms = left();
      if (ms <= 0) reject(new StallError(stage()));
      else timer = setTimeout(check, ms);
    };
    timer = setTimeout(check, first);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// The encoder's waits include the writes of its output (the muxer holds it back while a PUT is
// on its way), and a write has its own bound: so the encoder stalls only after `ms` in a wait
// with no write in flight, counted from the wait's start or the last write's end.
export class EncoderSilence {
  private writes = 0;
  private lastWrite = -Infinity;
  private readonly now: () => number;

  constructor(now: () => number = () => performance.now()) {
    this.now = now;
  }

  async writing<T>(write: () => Promise<T>): Promise<T> {
    this.writes += 1;
    try {
      return await write();
    } finally {
      this.writes -= 1;
      this.lastWrite = this.now();
    }
  }

  bounded<T>(promise: Promise<T>, ms: number, stage: () => StallStage): Promise<T> {
    const started = this.now();
    const left = () => (this.writes > 0 ? ms : ms - (this.now() - Math.max(started, this.lastWrite)));
    return raced(promise, ms, left, stage);
  }
}
