import { describe, expect, it } from "vitest";
import { isLegalHeading, splitLegalText } from "./split-legal-text";

describe("splitLegalText", () => {
  it.each([
    [
      "a heading stands alone; a clause joins the next plain line; a lettered line starts a new line",
      "1. GENERAL TERMS\n1.1. The program is licensed\nnot sold.\na) one thing\nb) another",
      ["1. GENERAL TERMS", "1.1. The program is licensed not sold.\na) one thing\nb) another"],
    ],
    [
      "blank runs and lines of blanks cut like one blank line",
      "First block.\n\n\n\nSecond block.\n   \t \nThird block.",
      ["First block.", "Second block.", "Third block."],
    ],
    ["CR LF is read as LF", "1. ЗАГАЛЬНІ ПОЛОЖЕННЯ\r\nТекст\r\n\r\nДалі", ["1. ЗАГАЛЬНІ ПОЛОЖЕННЯ", "Текст", "Далі"]],
    ["Ukrainian capitals make a heading", "2. ЇЖАК\nтекст", ["2. ЇЖАК", "текст"]],
    ["one capital after the number is not a heading", "3. A clause\nmore", ["3. A clause more"]],
    ["a heading in the middle of a block ends the paragraph", "Intro\n4. LIABILITY\nText", ["Intro", "4. LIABILITY", "Text"]],
    ["nested numbers and Ukrainian letters are list lines", "Para\n1.2.3. deep\nа) пункт\nї) ще", ["Para\n1.2.3. deep\nа) пункт\nї) ще"]],
    ["a number without its dot is plain text", "Para\n12 apples\nA) not small", ["Para 12 apples A) not small"]],
    ["lines are trimmed and empty text gives nothing", "   \n\n", []],
  ])("%s", (_, text, paragraphs) => {
    expect(splitLegalText(text)).toEqual(paragraphs);
  });

  it("knows a heading paragraph", () => {
    expect([isLegalHeading("1. GENERAL TERMS"), isLegalHeading("1.1. General")]).toEqual([true, false]);
  });
});
