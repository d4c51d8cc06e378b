// The transcript as the video's scene list: sentences, their timings and scene keys, and the
// rules that tie media file names to scenes. Pure functions: nothing here throws or fetches.
import { currentLocale, t } from "./i18n";

export const transcriptMaxLength = 100_000;
export const audioFileLimit = 52_428_800;
export const imageFileLimit = 10_485_760;
export const audioExtensions = [".mp3", ".wav", ".ogg", ".oga", ".opus", ".m4a", ".aac", ".flac"] as const;
export const imageExtensions = [".png", ".jpg", ".jpeg", ".webp", ".gif"] as const;
export const imageMimeTypes = ["image/png", "image/jpeg", "image/webp", "image/gif"] as const;

export const audioFormatsText = (): string => t("audio.formats");
export const imageFormatsText = (): string => t("images.formats");

export interface Sentence {
  number: number;
  time: string | null;
  text: string;
}

export interface Timing {
  startText: string | null;
  endText: string | null;
  duration: number | null;
}

export interface SceneRecord {
  number: number;
  key: string;
  start: string | null;
  end: string | null;
  duration: number | null;
  text: string;
}

export interface SceneMaps {
  bySecond: ReadonlyMap<number, number>;
  byTenths: ReadonlyMap<number, number>;
}

export interface AudioTrackRecord {
  source?: unknown;
}

const TIME_CODE = String.raw`\d{1,2}(?::\d{2}){1,2}(?:[.,]\d{1,3})?`;
const RANGE_SEPARATOR = String.raw`\s*(?:-->|-|–|—)\s*`;
const MARKER_BODY = String.raw`\s*${TIME_CODE}(?:${RANGE_SEPARATOR}${TIME_CODE})?\s*`;
const MARKER = String.raw`(?:\[${MARKER_BODY}\]|\(${MARKER_BODY}\))`;

const markerAnywhere = new RegExp(MARKER, "g");
const leadingMarkers = new RegExp(String.raw`^(?:${MARKER}\s*)+`);
const firstMarker = new RegExp(`^${MARKER}`);
const wholeTimeCode = new RegExp(String.raw`^(\d{1,2}(?::\d{2}){1,2})(?:[.,](\d{1,3}))?$`);
const leadingWholeSeconds = /^\d{1,2}(?::\d{2}){1,2}/;
const rangeSeparator = new RegExp(RANGE_SEPARATOR);
const endsWithInitial = /(?:^|\s)\p{Lu}\.$/u;
const fileNameTimeCode = /^(\d{1,2})[-：](\d{2})(?:[-：](\d{2}))?(?:\.(\d))?(?!\d)/;

let segmenter: Intl.Segmenter | undefined;

const isMarkersOnly = (text: string) => text.replace(markerAnywhere, "").trim() === "";

interface SourceLine {
  line: string;
  markersOnly: boolean;
}

let sourceCache = new Map<string, SourceLine>();

// Lines to split into sentences. A line holding only time markers is carried onto the next
// line, so a transcription's marker lines time the sentence that follows them.
function linesToSplit(text: string): { lines: string[]; carried: string } {
  const kept = new Map<string, SourceLine>();
  const lines: string[] = [];
  let carried = "";
  for (const source of text.split(/\r?\n/)) {
    let known = sourceCache.get(source) ?? kept.get(source);
    if (!known) {
      const line = source.replace(/\s+/g, " ").trim();
      known = { line, markersOnly: line !== "" && isMarkersOnly(line) };
    }
    kept.set(source, known);
    const { line, markersOnly } = known;
    if (!line) continue;
    if (markersOnly) {
      carried = carried ? `${carried} ${line}` : line;
    } else {
      lines.push(carried ? `${carried} ${line}` : line);
      carried = "";
    }
  }
  sourceCache = kept;
  return { lines, carried };
}

interface LineSentence {
  raw: string;
  time: string | null;
  text: string;
}

function readSentence(raw: string): LineSentence {
  const leading = leadingMarkers.exec(raw);
  if (!leading) return { raw, time: null, text: raw.trim() };
  return { raw, time: firstMarker.exec(raw)![0].slice(1, -1).trim(), text: raw.slice(leading[0].length).trim() };
}

function joinSegments(segments: Iterable<string>): LineSentence[] {
  const raw: string[] = [];
  for (const segment of segments) {
    const piece = segment.trim();
    if (!piece) continue;
    const previous = raw.at(-1);
    if (previous !== undefined && (endsWithInitial.test(previous) || isMarkersOnly(piece))) {
      raw[raw.length - 1] = `${previous} ${piece}`;
    } else {
      raw.push(piece);
    }
  }
  return raw.map(readSentence);
}

// A line's sentences depend on that line alone (a segment never joins another line's sentence),
// and typing changes one line at a time: the previous call's lines are kept, here and above.
let lineCache = new Map<string, LineSentence[]>();

// The segmenter costs far more per call than per character, so new lines go to it in blocks
// joined by line feeds: a line feed always ends a sentence, so each segment lies in one line.
const SEGMENT_BLOCK = 4096;

function sentencesOfLines(lines: readonly string[]): LineSentence[][] {
  const kept = new Map<string, LineSentence[]>();
  const result: LineSentence[][] = new Array(lines.length);
  const missing: number[] = [];
  lines.forEach((line, i) => {
    const known = lineCache.get(line) ?? kept.get(line);
    if (known) {
      kept.set(line, known);
      result[i] = known;
    } else missing.push(i);
  });
  segmenter ??= new Intl.Segmenter("uk", { granularity: "sentence" });
  for (let first = 0; first < missing.length; ) {
    let last = first;
    let size = lines[missing[first]].length;
    while (last + 1 < missing.length && size + lines[missing[last + 1]].length < SEGMENT_BLOCK) {
      size += lines[missing[++last]].length + 1;
    }
    const block = missing.slice(first, last + 1);
    const segments: string[][] = block.map(() => []);
    let line = 0;
    let lineEnd = lines[block[0]].length;
    for (const { segment, index } of segmenter.segment(block.map((i) => lines[i]).join("\n"))) {
      while (index > lineEnd) lineEnd += lines[block[++line]].length + 1;
      segments[line].push(segment);
    }
    block.forEach((i, k) => {
      result[i] = joinSegments(segments[k]);
      kept.set(lines[i], result[i]);
    });
    first = last + 1;
  }
  lineCache = kept;
  return result;
}

export function splitSentences(text: string): Sentence[] {
  if (typeof text !== "string" || text.trim() === "") return [];
  const { lines, carried } = linesToSplit(text);
  const sentences: LineSentence[] = sentencesOfLines(lines).flat();
  if (carried) {
    const last = sentences.pop();
    sentences.push(readSentence(last ? `${last.raw} ${carried}` : carried));
  }
  return sentences.map(({ time, text }, index) => ({ number: index + 1, time, text }));
}

export function parseTimeCode(text: string): number | null {
  if (typeof text !== "string") return null;
  const match = wholeTimeCode.exec(text.trim());
  if (!match) return null;
  const whole = match[1].split(":").reduce((sum, part) => sum * 60 + Number(part), 0);
  return match[2] === undefined ? whole : whole + Number(`0.${match[2]}`);
}

const pad2 = (value: number) => String(value).padStart(2, "0");

export function formatTimeCode(seconds: number): string {
  const tenths = Math.round((Number.isFinite(seconds) ? seconds : 0) * 10);
  const whole = Math.floor(tenths / 10);
  const tenth = tenths - whole * 10;
  const hours = Math.floor(whole / 3600);
  const minutes = Math.floor((whole % 3600) / 60);
  const clock = hours > 0 ? `${hours}:${pad2(minutes)}:${pad2(whole % 60)}` : `${pad2(minutes)}:${pad2(whole % 60)}`;
  return tenth ? `${clock}.${tenth}` : clock;
}

export function timeKey(time: string): string | null {
  const match = typeof time === "string" ? leadingWholeSeconds.exec(time) : null;
  return match ? match[0].replaceAll(":", "-") : null;
}

export function timeKeyWithTenths(time: string): string | null {
  const key = timeKey(time);
  if (key === null) return null;
  const rest = time.slice(key.length);
  const tenth = /^[.,](\d)/.exec(rest);
  return `${key}.${tenth ? tenth[1] : "0"}`;
}

function splitRange(time: string | null): [string | null, string | null] {
  const text = time ?? "";
  const separator = rangeSeparator.exec(text);
  const start = separator ? text.slice(0, separator.index) : text;
  const end = separator ? text.slice(separator.index + separator[0].length) : "";
  return [start || null, end || null];
}

export function sceneTimings(sentences: readonly Sentence[], total: number | null | undefined): Timing[] {
  const ranges = sentences.map((sentence) => splitRange(sentence.time));
  const timings: Timing[] = new Array(sentences.length);
  // The next timed start, walked from the back so the whole list takes one pass.
  let nextStartText: string | null = null;
  for (let i = sentences.length - 1; i >= 0; i -= 1) {
    const [startText, ownEndText] = ranges[i];
    const start = startText === null ? null : parseTimeCode(startText);
    let endText: string | null;
    if (ownEndText !== null) endText = ownEndText;
    else if (nextStartText !== null) endText = nextStartText;
    else if (typeof total === "number" && Number.isFinite(total) && start !== null && total > start) {
      endText = formatTimeCode(total);
    } else endText = null;
    const end = endText === null ? null : ownEndText === null && nextStartText === null ? total! : parseTimeCode(endText);
    const duration = start !== null && end !== null && end >= start ? end - start : null;
    timings[i] = { startText, endText, duration };
    if (startText !== null) nextStartText = startText;
  }
  return timings;
}

export function sceneKeys(sentences: readonly Sentence[]): Map<number, string> {
  const given = new Set<string>();
  const keys = new Map<number, string>();
  for (const sentence of sentences) {
    if (sentence.time === null) continue;
    const key = timeKey(sentence.time);
    if (key === null) continue;
    if (!given.has(key)) {
      given.add(key);
      keys.set(sentence.number, key);
    } else {
      keys.set(sentence.number, timeKeyWithTenths(sentence.time)!);
    }
  }
  return keys;
}

export function sceneKeyMap(sentences: readonly Sentence[]): Map<number, string> {
  const keys = sceneKeys(sentences);
  return new Map(sentences.map((sentence) => [sentence.number, keys.get(sentence.number) ?? String(sentence.number)]));
}

export function buildScenes(transcript: string, total: number | null | undefined): SceneRecord[] {
  const sentences = splitSentences(transcript);
  const timings = sceneTimings(sentences, total);
  const keys = sceneKeyMap(sentences);
  return sentences.map((sentence, i) => ({
    number: sentence.number,
    key: keys.get(sentence.number)!,
    start: timings[i].startText,
    end: timings[i].endText,
    duration: timings[i].duration,
    text: sentence.text,
  }));
}

interface NameTimeCode {
  seconds: number;
  tenth: number | null;
}

function readFileNameTimeCode(name: string): NameTimeCode | null {
  const match = typeof name === "string" ? fileNameTimeCode.exec(name) : null;
  if (!match) return null;
  const groups = [match[1], match[2], match[3]].filter((group) => group !== undefined);
  const seconds = groups.reduce((sum, group) => sum * 60 + Number(group), 0);
  return { seconds, tenth: match[4] === undefined ? null : Number(match[4]) };
}

export function fileNameTime(name: string): number | null {
  const code = readFileNameTimeCode(name);
  if (!code) return null;
  return code.tenth === null ? code.seconds : code.seconds + code.tenth / 10;
}

export function fileNameScene(name: string, maps: SceneMaps): number | null {
  const code = readFileNameTimeCode(name);
  if (code) {
    const scene =
      code.tenth === null ? maps.bySecond.get(code.seconds) : maps.byTenths.get(code.seconds * 10 + code.tenth);
    return scene ?? null;
  }
  const digits = typeof name === "string" ? /\d+/.exec(name) : null;
  return digits ? Number(digits[0]) : null;
}

const ascii = (bytes: Uint8Array, at: number, text: string) => {
  if (bytes.length < at + text.length) return false;
  for (let i = 0; i < text.length; i += 1) if (bytes[at + i] !== text.charCodeAt(i)) return false;
  return true;
};

function sniffMp4Audio(bytes: Uint8Array): string | null {
  const declared = bytes.length >= 4 ? ((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]) >>> 0 : 0;
  const boxEnd = Math.min(declared, bytes.length);
  const brands = [8];
  for (let at = 16; at + 4 <= boxEnd; at += 4) brands.push(at);
  const isAudio = brands.some((at) => at + 4 <= bytes.length && (ascii(bytes, at, "M4A ") || ascii(bytes, at, "M4B ")));
  return isAudio ? "audio/mp4" : null;
}

export function sniffAudioType(bytes: Uint8Array): string | null {
  if (ascii(bytes, 0, "ID3")) return "audio/mpeg";
  if (ascii(bytes, 0, "fLaC")) return "audio/flac";
  if (ascii(bytes, 0, "RIFF") && ascii(bytes, 8, "WAVE")) return "audio/wav";
  if (ascii(bytes, 0, "OggS")) {
    const known =
      ascii(bytes, 28, "OpusHead") ||
      (bytes[28] === 0x01 && ascii(bytes, 29, "vorbis")) ||
      (bytes[28] === 0x7f && ascii(bytes, 29, "FLAC"));
    return known ? "audio/ogg" : null;
  }
  if (ascii(bytes, 4, "ftyp")) return sniffMp4Audio(bytes);
  if (bytes.length >= 2 && bytes[0] === 0xff) {
    if ((bytes[1] & 0xf6) === 0xf0) return "audio/aac";
    if ((bytes[1] & 0xe0) === 0xe0 && (bytes[1] & 0x06) !== 0) return "audio/mpeg";
  }
  return null;
}

export function sniffImageType(bytes: Uint8Array): string | null {
  if (bytes.length >= 4 && bytes[0] === 0x89 && ascii(bytes, 1, "PNG")) return "image/png";
  if (bytes.length >= 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) return "image/jpeg";
  if (ascii(bytes, 0, "GIF8")) return "image/gif";
  if (ascii(bytes, 0, "RIFF") && ascii(bytes, 8, "WEBP")) return "image/webp";
  return null;
}

const MIB = 1_048_576;

export function formatSize(bytes: number): string {
  if (bytes < MIB) return `${Math.max(1, Math.round(bytes / 1024))} ${t("common.kb")}`;
  const number = new Intl.NumberFormat(currentLocale(), { maximumFractionDigits: 1 }).format(bytes / MIB);
  return `${number} ${t("common.mb")}`;
}

export function formatDuration(seconds: number | null | undefined): string {
  if (typeof seconds !== "number" || !Number.isFinite(seconds)) return "—";
  const whole = Math.round(seconds);
  const hours = Math.floor(whole / 3600);
  const minutes = Math.floor((whole % 3600) / 60);
  const rest = pad2(whole % 60);
  return hours > 0 ? `${hours}:${pad2(minutes)}:${rest}` : `${minutes}:${rest}`;
}

export const isMergedTrack = (record: AudioTrackRecord): boolean => record.source === "merged";

export const sourceLabel = (source: unknown): string =>
  t(source === "merged" ? "audio.sourceMerged" : "audio.sourceOriginal");

export function pickTranscriptionTrack<T>(originals: readonly T[], merged: T | null | undefined): T | null {
  if (originals.length === 1) return originals[0];
  if (originals.length > 1) return merged ?? null;
  return null;
}

export const nameCollator = new Intl.Collator("uk", { numeric: true, sensitivity: "base" });
