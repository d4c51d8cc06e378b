// Opening the editor on a 3-hour video (about 2,700 sentences and pictures) beside a 10-minute
// one: transcript to subtitles, the automatic layout and its merge into a stored project.
// Run from webui/: npx vitest run --config ../bench/webui/vitest.config.mjs layout
import { formatTimeCode, splitSentences } from "../../webui/src/lib/transcript";
import { autoLayoutProject, mergeProjectLayout } from "../../webui/src/scene/layout";
import { makeTextClip, parseProject } from "../../webui/src/scene/project";
import { buildSubtitles, cutSubtitles } from "../../webui/src/scene/subtitles";
import { measure } from "./measure";

// A step switch should feel immediate; the layout runs at every opening of the editor.
const limitMs = 100;

function video(seconds: number) {
  const sentenceEvery = 4;
  const count = Math.floor(seconds / sentenceEvery);
  const lines: string[] = [];
  const images = [];
  for (let i = 0; i < count; i += 1) {
    const time = formatTimeCode(i * sentenceEvery);
    lines.push(`[${time}] Речення ${i}, у якому розповідь іде далі, and then some more words.`);
    const name = time.replaceAll(":", "-");
    images.push({ id: `p${i}`, name, url: `u/${i}` });
    if (i % 5 === 0) images.push({ id: `v${i}`, name: `${name}b`, url: `u/v${i}` });
  }
  const audio = [{ id: "m", name: "merged", url: "u/m", duration: seconds, source: "merged" }];
  const stored = parseProject({
    version: 1,
    clips: Array.from({ length: 50 }, (_, i) => ({ ...makeTextClip(i * 20), id: `t${i}` })),
    cuts: Array.from({ length: 20 }, (_, i) => ({ start: i * 300 + 10, end: i * 300 + 12 })),
  })!;
  return { transcript: lines.join("\n"), images, audio, stored, count };
}

function open({ transcript, images, audio, stored }: ReturnType<typeof video>) {
  const subtitles = buildSubtitles(splitSentences(transcript), audio[0].duration);
  const project = mergeProjectLayout(stored, autoLayoutProject(audio, images, subtitles));
  return { project, shown: cutSubtitles(subtitles, project.cuts) };
}

it("lays out a 10-minute and a 3-hour video", () => {
  for (const [label, seconds] of [
    ["10 minutes", 600],
    ["3 hours", 10_800],
  ] as const) {
    const input = video(seconds);
    const { project, shown } = open(input);
    console.log(`${label}: ${input.count} sentences, ${project.clips.length} clips, ${shown.length} subtitles`);
    measure(`opening, ${label}`, limitMs, () => open(input), 5);
  }
});
