// The editor's render panel: the frame rate, start and cancel, progress with the time left and
// the encoder, and the stored file or the failure.
import { useEffect, useRef, useState } from "react";
import { useT } from "../lib/i18n";
import { Alert, Button, cardClass, cx, inputClass, labelClass } from "../lib/ui";
import type { PlaybackClock } from "../scene/clock";
import type { SceneData } from "../scene/renderer";
import { formatTime } from "../scene/time-text";
import type { EncoderLabel } from "./codec-choice";
import { doneLine, progressWidth, runningLine } from "./panel-text";
import type { RenderedFile, RenderFps } from "./render";

export interface RenderPanelProps {
  apiUrl: string;
  clock: PlaybackClock;
  // The project as it is now; taken once when a render starts.
  data: SceneData;
  duration: number;
  // The project has been loaded.
  loaded: boolean;
  // After each stored render: the editor reloads its lists and tells the video page.
  onRendered(file: RenderedFile): void;
  // The render under way when one starts, and null once it has ended.
  onRunningChange?(render: RunningRender | null): void;
}

export interface RunningRender {
  // Stops the render; resolves once it has ended and its upload is deleted.
  cancel(): Promise<void>;
}

type PanelState =
  | { status: "idle" }
  // `at` is the moment of the last progress report, which the remaining time is counted from.
  | { status: "running"; ratio: number; time: number; startedAt: number; at: number; encoder: EncoderLabel | null }
  | { status: "done"; file: RenderedFile; seconds: number; encoder: EncoderLabel | null }
  | { status: "error"; message: string };

const frameRates: readonly RenderFps[] = [24, 25, 30, 60];

export function RenderPanel({ apiUrl, clock, data, duration, loaded, onRendered, onRunningChange }: RenderPanelProps) {
  const t = useT();
  const [fps, setFps] = useState<RenderFps>(30);
  const [state, setState] = useState<PanelState>({ status: "idle" });
  const running = useRef<AbortController | null>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      running.current?.abort();
    };
  }, []);

  async function start() {
    clock.pause();
    const controller = new AbortController();
    running.current = controller;
    let ended!: () => void;
    const settled = new Promise<void>((resolve) => (ended = resolve));
    onRunningChange?.({
      cancel: () => {
        controller.abort();
        return settled;
      },
    });
    const startedAt = Date.now();
    let encoder: EncoderLabel | null = null;
    setState({ status: "running", ratio: 0, time: 0, startedAt, at: startedAt, encoder });
    try {
      const { renderVideo } = await import("./render");
      const file = await renderVideo({
        apiUrl,
        data,
        duration,
        fps,
        signal: controller.signal,
        onProgress: (progress) => {
          encoder = progress.encoder;
          if (running.current === controller) setState({ status: "running", startedAt, at: Date.now(), ...progress });
        },
      });
      setState({ status: "done", file, seconds: (Date.now() - startedAt) / 1000, encoder });
      if (mounted.current) onRendered(file);
    } catch (error) {
      if (controller.signal.aborted) setState({ status: "idle" });
      else setState({ status: "error", message: (error instanceof Error && error.message) || t("editor.render.failed") });
    } finally {
      if (running.current === controller) running.current = null;
      ended();
      onRunningChange?.(null);
    }
  }

  const isRunning = state.status === "running";
  return (
    <section className={cx(cardClass, "space-y-3 p-4")}>
      <div>
        <h3 className="text-sm font-semibold text-gray-800 dark:text-white/90">{t("editor.render.title")}</h3>
        <p className="mt-1 text-xs text-gray-500 dark:text-gray-400">
          {t("editor.render.hint", { duration: formatTime(duration, false) })}
        </p>
      </div>
      <div className="flex flex-wrap items-end gap-3">
        <label className="w-32">
          <span className={labelClass}>{t("editor.render.fps")}</span>
          <select
            className={inputClass}
            value={fps}
            disabled={isRunning}
            onChange={(event) => setFps(Number(event.target.value) as RenderFps)}
            onKeyDown={(event) => {
              if (event.key === "Enter") event.preventDefault();
            }}
          >
            {frameRates.map((rate) => (
              <option key={rate} value={rate}>
                {rate}
              </option>
            ))}
          </select>
        </label>
        {isRunning ? (
          <Button type="button" variant="danger" onClick={() => running.current?.abort()}>
            {t("common.cancel")}
          </Button>
        ) : (
          <Button type="button" disabled={!loaded || !(duration > 0)} onClick={() => void start()}>
            {t("editor.render.start")}
          </Button>
        )}
      </div>
      {isRunning && (
        <div className="space-y-2">
          <div className="h-2 overflow-hidden rounded-full bg-gray-200 dark:bg-gray-800">
            <div className="h-full rounded-full bg-brand-500 transition-[width]" style={{ width: progressWidth(state.ratio) }} />
          </div>
          <p className="text-xs text-gray-600 dark:text-gray-400">
            {runningLine({ ...state, duration, elapsed: (state.at - state.startedAt) / 1000 })}
          </p>
        </div>
      )}
      {state.status === "done" && (
        <Alert tone="success">{doneLine(state.seconds, state.encoder, state.file.name)}</Alert>
      )}
      {state.status === "error" && <Alert tone="error">{state.message}</Alert>}
    </section>
  );
}
