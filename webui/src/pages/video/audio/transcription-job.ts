import { useCallback, useEffect, useEffectEvent, useState } from "react";
import { errorAnswer } from "../../../lib/error-answer";
import { currentLocale, t } from "../../../lib/i18n";
import { uploadInChunks } from "../../../lib/upload";
import { useConfirm } from "../../../lib/ui";
import type { AudioRecord } from "../records";
import { mergeAudioToWav, mergeFailureMessage } from "./merge-audio";

export interface TranscriptionStats {
  sentences: number;
  matched: number;
  total: number;
  device?: string;
}

export interface TranscriptionJob {
  id: string;
  status: "running" | "done" | "error" | "cancelled";
  stage: string;
  progress: number | null;
  error: string | null;
  result: string | null;
  stats: TranscriptionStats | null;
}

export type Tone = "error" | "info" | "success";
export interface StepMessage {
  tone: Tone;
  text: string;
}

const POLL_MS = 1000;

const count = (value: number) => new Intl.NumberFormat(currentLocale()).format(value);
export const percent = (fraction: number) => Math.round(fraction * 100);

function isJob(value: unknown): value is TranscriptionJob {
  return value !== null && typeof value === "object" && typeof (value as TranscriptionJob).status === "string";
}

async function readJob(url: string): Promise<TranscriptionJob | null> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`job answered ${response.status}`);
  const value: unknown = await response.json();
  return isJob(value) ? value : null;
}

function endMessage(job: TranscriptionJob): StepMessage | null {
  if (job.status === "done") {
    const { stats } = job;
    return {
      tone: "success",
      text: stats
        ? t("audio.transcribeDone", {
            sentences: count(stats.sentences),
            matched: count(stats.matched),
            total: count(stats.total),
          })
        : t("audio.transcribeDoneShort"),
    };
  }
  if (job.status === "error") return { tone: "error", text: job.error || t("audio.transcribeFailed") };
  if (job.status === "cancelled") return { tone: "info", text: t("audio.transcribeCancelled") };
  return null;
}

export interface TranscriptionOptions {
  jobUrl: string;
  // The track the job would transcribe, and how many originals there are when there is none.
  track: AudioRecord | null;
  originalCount: number;
  // The transcript as typed, which a result would replace.
  getTranscript: () => string;
  getScript: () => string;
  onResult: (result: string) => void;
}

// The video's transcription job: a job already running is picked up, a started one is polled
// once a second, one request at a time, until it ends.
export function useTranscription({
  jobUrl,
  track,
  originalCount,
  getTranscript,
  getScript,
  onResult,
}: TranscriptionOptions) {
  const confirm = useConfirm();
  const [job, setJob] = useState<TranscriptionJob | null>(null);
  const [message, setMessage] = useState<StepMessage | null>(null);
  const [conversion, setConversion] = useState<string | null>(null);
  const running = job?.status === "running";

  const finished = useEffectEvent((ended: TranscriptionJob) => {
    if (ended.status === "done" && typeof ended.result === "string") onResult(ended.result);
    setMessage(endMessage(ended));
  });

  useEffect(() => {
    let current = true;
    readJob(jobUrl).then(
      (found) => {
        if (current && found?.status === "running") setJob(found);
      },
      () => {},
    );
    return () => {
      current = false;
    };
  }, [jobUrl]);

  useEffect(() => {
    if (!running) return;
    let stopped = false;
    let timer: ReturnType<typeof setTimeout>;
    const tick = async () => {
      try {
        const answer = await readJob(jobUrl);
        if (stopped) return;
        setJob(answer);
        if (answer?.status !== "running") {
          if (answer) finished(answer);
          return;
        }
      } catch {
        // A failed poll is tried again on the next tick.
      }
      if (!stopped) timer = setTimeout(tick, POLL_MS);
    };
    timer = setTimeout(tick, POLL_MS);
    return () => {
      stopped = true;
      clearTimeout(timer);
    };
  }, [running, jobUrl]);

  // The stored track is not 16-bit PCM WAV: it is converted here and sent for the job.
  const convertAndStart = async (source: AudioRecord, script: string) => {
    setConversion(t("audio.transcribeConverting"));
    try {
      const { blob } = await mergeAudioToWav([source.url]);
      const started = await uploadInChunks<unknown>(
        jobUrl + "/wav",
        blob,
        (fraction) => setConversion(t("audio.transcribeUploading", { percent: percent(fraction) })),
        { script },
      );
      if (isJob(started)) setJob(started);
    } catch (error) {
      setMessage({ tone: "error", text: mergeFailureMessage(error, t("audio.transcribeStartFailed")) });
    } finally {
      setConversion(null);
    }
  };

  const start = async () => {
    setMessage(null);
    if (!track) {
      setMessage({ tone: "error", text: t(originalCount > 0 ? "audio.transcribeNeedMerged" : "audio.transcribeNoAudio") });
      return;
    }
    const script = getScript().trim();
    if (!script) {
      setMessage({ tone: "error", text: t("audio.transcribeNeedScript") });
      return;
    }
    if (getTranscript().trim() && !(await confirm(t("audio.transcribeConfirmReplace")))) return;
    let answer: Response;
    try {
      answer = await fetch(jobUrl, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ script }),
      });
    } catch {
      setMessage({ tone: "error", text: t("audio.transcribeStartFailed") });
      return;
    }
    const body: unknown = await answer.json().catch(() => null);
    if (answer.ok) {
      if (isJob(body)) setJob(body);
      return;
    }
    const refusal = errorAnswer(body);
    if (refusal.field === "needWav") await convertAndStart(track, script);
    else setMessage({ tone: "error", text: refusal.error ?? t("audio.transcribeStartFailed") });
  };

  // The next poll shows the cancelled job.
  const cancel = useCallback(() => {
    fetch(jobUrl, { method: "DELETE" }).catch(() => {});
  }, [jobUrl]);

  return { job: running ? job : null, running, converting: conversion !== null, conversion, message, start, cancel };
}
