// Timed subtitles from the transcript's sentences: stamped sentences start at their stamp, and
// the sentences between two stamps share the time by their length.
import { splitSentences, type SceneMaps, type Sentence } from "../lib/transcript";
import { sourceToOutput, minPieceDuration } from "./cuts";
import { minClipDuration, type CutRange } from "./project";
import { parseTimeText } from "./time-text";

export interface Subtitle {
  number: number;
  text: string;
  start: number;
  end: number;
  timed: boolean;
}

export const readingRate = 15;

const rangeSeparator = /\s*(?:-->|-|–|—)\s*/;

function parseRange(time: string | null): [start: number | null, end: number | null] {
  const [startText = "", endText = ""] = (time ?? "").split(rangeSeparator);
  return [startText ? parseTimeText(startText) : null, endText ? parseTimeText(endText) : null];
}

// The subtitles of a transcript over a sound `audioLength` long. The editor asks for them at
// each opening and whenever its lists change, several times for the same two: the sentences of
// the last transcript asked for are kept, and the subtitles last built from them.
let lastSplit: { transcript: string; sentences: Sentence[] } | null = null;
let lastBuilt: { sentences: Sentence[]; audioLength: number | null | undefined; subtitles: Subtitle[] } | null = null;

export function transcriptSubtitles(transcript: string, audioLength: number | null | undefined): Subtitle[] {
  if (lastSplit?.transcript !== transcript) lastSplit = { transcript, sentences: splitSentences(transcript) };
  const { sentences } = lastSplit;
  if (lastBuilt?.sentences !== sentences || !Object.is(lastBuilt.audioLength, audioLength)) {
    lastBuilt = { sentences, audioLength, subtitles: buildSubtitles(sentences, audioLength) };
  }
  return lastBuilt.subtitles;
}

export function buildSubtitles(sentences: readonly Sentence[], audioLength: number | null | undefined): Subtitle[] {
  if (!sentences.length) return [];
  const ranges = sentences.map((sentence) => parseRange(sentence.time));
  const weights = sentences.map((sentence) => Math.max(1, sentence.text.length));
  const characters = sentences.reduce((sum, sentence) => sum + sentence.text.length, 0) || 1;
  const total = typeof audioLength === "number" && audioLength > 0 ? audioLength : characters / readingRate;
  const starts = ranges.map(([start]) => start);
  if (starts[0] === null) starts[0] = 0;
  const groupStarts: number[] = [];
  starts.forEach((start, i) => start !== null && groupStarts.push(i));

  const subtitles: Subtitle[] = [];
  groupStarts.forEach((first, g) => {
    const isLast = g === groupStarts.length - 1;
    const after = isLast ? sentences.length : groupStarts[g + 1];
    const groupStart = starts[first]!;
    let weight = 0;
    for (let i = first; i < after; i += 1) weight += weights[i];
    let groupEnd = isLast ? Math.max(ranges[sentences.length - 1][1] ?? 0, total) : starts[after]!;
    if (groupEnd <= groupStart) groupEnd = groupStart + weight / readingRate;
    let cursor = groupStart;
    for (let i = first; i < after; i += 1) {
      const share = ((groupEnd - groupStart) * weights[i]) / weight;
      const own = ranges[i][1];
      const end = own !== null && own > cursor && (isLast || own <= groupEnd) ? own : cursor + share;
      subtitles.push({
        number: sentences[i].number,
        text: sentences[i].text,
        start: cursor,
        end: Math.max(end, cursor + minClipDuration),
        timed: i === first && ranges[i][0] !== null,
      });
      cursor += share;
    }
  });
  return subtitles;
}

export function subtitleIndex(subtitles: readonly Subtitle[]): SceneMaps {
  const bySecond = new Map<number, number>();
  const byTenths = new Map<number, number>();
  for (const subtitle of subtitles) {
    if (!subtitle.timed) continue;
    const tenths = Math.floor(subtitle.start * 10 + 0.000001);
    const second = Math.floor(tenths / 10);
    if (!byTenths.has(tenths)) byTenths.set(tenths, subtitle.number);
    if (!bySecond.has(second)) bySecond.set(second, subtitle.number);
  }
  return { bySecond, byTenths };
}

export function subtitleAt(subtitles: readonly Subtitle[], time: number): Subtitle | null {
  for (const subtitle of subtitles) if (subtitle.start <= time && time < subtitle.end) return subtitle;
  return null;
}

export function cutSubtitles(subtitles: Subtitle[], cuts: readonly CutRange[]): Subtitle[] {
  if (!cuts.length) return subtitles;
  const moved: Subtitle[] = [];
  for (const subtitle of subtitles) {
    const start = sourceToOutput(subtitle.start, cuts);
    const end = sourceToOutput(subtitle.end, cuts);
    if (end - start >= minPieceDuration) moved.push({ ...subtitle, start, end });
  }
  return moved;
}
