// Scene list of a full-length transcript, as the video page rebuilds it on every keystroke.
// Run from webui/: npx vitest run --config ../bench/webui/vitest.config.mjs transcript
import { buildScenes, formatTimeCode, transcriptMaxLength } from "../../webui/src/lib/transcript";
import { measure } from "./measure";

function transcription(length: number, salt: string): string {
  const lines: string[] = [];
  let size = 0;
  for (let i = 0; size < length; i += 1) {
    const line =
      i % 7 === 3
        ? `[${formatTimeCode(i * 3.2)}]`
        : `[${formatTimeCode(i * 3.2)}] Речення ${salt}${i} розповідає про Т. Шевченка. And a second one, ${i}!`;
    lines.push(line);
    size += line.length + 1;
  }
  return lines.join("\n").slice(0, length);
}

it("buildScenes over a transcript at the length limit", () => {
  const texts = Array.from({ length: 12 }, (_, run) => transcription(transcriptMaxLength, `r${run}-`));
  console.log(`${buildScenes(texts[0], 4000).length} scenes`);
  // Every line new: the first build, or a paste of the whole text.
  let run = 1;
  measure("buildScenes, 100,000 new characters", 16, () => buildScenes(texts[run++], 4000), 9);
  // One character typed into the middle of the text, as on every keystroke.
  const middle = texts[0].length / 2;
  let typed = texts[0];
  buildScenes(typed, 4000);
  measure("buildScenes, 100,000 characters after one keystroke", 16, () => {
    typed = typed.slice(0, middle) + "x" + typed.slice(middle);
    return buildScenes(typed, 4000);
  });
});
