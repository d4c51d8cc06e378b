import { describe, expect, it } from "vitest";
import { canCut, clickMark, commitFrom, commitTo, cutFields, type CutMarks } from "./cut-marks";

describe("cut marks", () => {
  it("three clicks at 2, 5 and 8 leave {8, none}", () => {
    const marks = [2, 5, 8].reduce<CutMarks | null>((current, time) => clickMark(current, time), null);
    expect(marks).toEqual({ a: 8, b: null });
  });

  it.each([
    [null, false],
    [{ a: 5, b: null }, false],
    [{ a: 5, b: 5.1 }, false],
    [{ a: 0.3, b: 0.1 }, true],
    [{ a: 7, b: 5 }, true],
  ])("%j can be cut: %s", (marks, expected) => {
    expect(canCut(marks)).toBe(expected);
  });

  it.each([
    ["no marks", null, { from: null, to: null }],
    ["one mark", { a: 4, b: null }, { from: 4, to: null }],
    ["two marks in any order", { a: 9, b: 3 }, { from: 3, to: 9 }],
  ])("the fields of %s", (_, marks, fields) => {
    expect(cutFields(marks)).toEqual(fields);
  });

  it.each([
    ["From over two marks keeps the higher", commitFrom, { a: 9, b: 3 }, 1, { a: 1, b: 9 }],
    ["From over one mark", commitFrom, { a: 4, b: null }, 6, { a: 6, b: null }],
    ["To over one mark", commitTo, { a: 4, b: null }, 6, { a: 4, b: 6 }],
    ["To over two marks keeps the lower", commitTo, { a: 9, b: 3 }, 12, { a: 3, b: 12 }],
    ["To with no marks starts at 0", commitTo, null, 6, { a: 0, b: 6 }],
  ] as const)("%s", (_, commit, marks, value, expected) => {
    expect(commit(marks, value)).toEqual(expected);
  });
});
