import { expect, it } from "vitest";
import { normalizeTranscript, saveResetsPrompts } from "./transcript-change";

it.each([
  ["[00:01] One.\r\n[00:03] Two.\r\n", "[00:01] One.\n[00:03] Two."],
  ["One.  \n\t\n", "One."],
  ["  One.", "  One."],
  ["Line\r\rend", "Line\r\rend"],
  ["", ""],
])("normalizes %j to %j", (text, normal) => {
  expect(normalizeTranscript(text)).toBe(normal);
});

it.each([
  // Nothing stored: no scenes whose prompts could be lost.
  ["", "[00:01] New.", false],
  [" \n ", "[00:01] New.", false],
  ["[00:01] One.\r\n", "[00:01] One.\n", false],
  ["[00:01] One.", "[00:01] One.   \n\n", false],
  ["[00:01] One.", "[00:02] One.", true],
  ["[00:01] One.", "", true],
  ["[00:01] One.", " [00:01] One.", true],
])("a save from %j to %j resets prompts: %s", (saved, current, asks) => {
  expect(saveResetsPrompts(saved, current)).toBe(asks);
});
