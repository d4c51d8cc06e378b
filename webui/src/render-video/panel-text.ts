// The render panel's lines, built from its state in whole seconds.
import { t } from "../lib/i18n";
import { formatTime } from "../scene/time-text";
import type { EncoderLabel } from "./codec-choice";

const seconds = (value: number) => formatTime(value, false);

// Below this share done, the remaining time is too rough to show.
const etaFromRatio = 0.03;

export interface RunningState {
  ratio: number;
  time: number;
  duration: number;
  elapsed: number;
  encoder: EncoderLabel | null;
}

export function runningLine({ ratio, time, duration, elapsed, encoder }: RunningState): string {
  let line = t("editor.render.progress", {
    percent: Math.floor(ratio * 100),
    time: seconds(time),
    duration: seconds(duration),
  });
  if (ratio > etaFromRatio) line += t("editor.render.eta", { eta: seconds((elapsed * (1 - ratio)) / ratio) });
  if (encoder) line += " · " + t(`editor.render.${encoder}`);
  return line + ". " + t("editor.render.keepOpen");
}

export function doneLine(elapsed: number, encoder: EncoderLabel | null, name: string): string {
  return t("editor.render.done", {
    time: seconds(elapsed),
    encoder: encoder ? ` (${t(`editor.render.${encoder}`)})` : "",
    name,
  });
}

export const progressWidth = (ratio: number) => `${(ratio * 100).toFixed(1)}%`;
