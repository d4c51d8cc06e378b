// The two marks of cut mode, as the clicks, the drags and the CutBar's fields set them.
export interface CutMarks {
  a: number;
  b: number | null;
}

export const minCutLength = 0.2;
// Marks 0.2 seconds apart may differ by a little less in floating point.
const epsilon = 1e-9;

// A second click completes the marks; any other click starts new ones.
export function clickMark(marks: CutMarks | null, time: number): CutMarks {
  return marks && marks.b === null ? { a: marks.a, b: time } : { a: time, b: null };
}

export function cutRange(marks: CutMarks | null): { from: number; to: number } | null {
  if (!marks || marks.b === null) return null;
  return { from: Math.min(marks.a, marks.b), to: Math.max(marks.a, marks.b) };
}

export function canCut(marks: CutMarks | null): boolean {
  const range = cutRange(marks);
  return range !== null && range.to - range.from >= minCutLength - epsilon;
}

// What the From and To fields show.
export function cutFields(marks: CutMarks | null): { from: number | null; to: number | null } {
  if (!marks) return { from: null, to: null };
  const range = cutRange(marks);
  return range ? range : { from: marks.a, to: null };
}

export function commitFrom(marks: CutMarks | null, value: number): CutMarks {
  return { a: value, b: cutRange(marks)?.to ?? null };
}

export function commitTo(marks: CutMarks | null, value: number): CutMarks {
  return { a: cutFields(marks).from ?? 0, b: value };
}
