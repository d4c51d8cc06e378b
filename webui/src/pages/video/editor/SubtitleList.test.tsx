import { act, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { PlaybackClock } from "../../../scene/clock";
import type { Subtitle } from "../../../scene/subtitles";
import { SubtitleList } from "./SubtitleList";

// Intersections the test decides: each observed space can be brought into view.
const watched: { target: Element; report: (entries: { isIntersecting: boolean }[]) => void }[] = [];
class SeenWhenTold {
  constructor(private readonly report: (entries: { isIntersecting: boolean }[]) => void) {}
  observe(target: Element) {
    watched.push({ target, report: this.report });
  }
  disconnect() {}
}

afterEach(() => {
  vi.unstubAllGlobals();
  watched.length = 0;
});

const subtitles: Subtitle[] = Array.from({ length: 100 }, (_, i) => ({
  number: i + 1,
  text: `Sentence ${i + 1}.`,
  start: i * 4,
  end: i * 4 + 4,
  timed: true,
}));

const shown = () => screen.queryAllByRole("button").map((row) => Number(row.dataset.subtitle));
const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

it("draws a long list a block at a time: the block near the view and the one under the clock", () => {
  vi.stubGlobal("IntersectionObserver", SeenWhenTold);
  const clock = new PlaybackClock();
  clock.duration = 400;
  render(<SubtitleList subtitles={subtitles} clock={clock} />);
  expect(shown()).toEqual(range(1, 40));
  act(() => clock.seek(361));
  expect(shown()).toEqual([...range(1, 40), ...range(81, 100)]);
  expect(screen.getByRole("button", { name: /Sentence 91\./ }).getAttribute("aria-current")).toBe("true");
  // The space of rows 41 to 80 comes near the view.
  act(() => watched.filter(({ target }) => target.isConnected).forEach(({ report }) => report([{ isIntersecting: true }])));
  expect(shown()).toEqual(range(1, 100));
});
