import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { PlaybackClock } from "../../../scene/clock";
import { defaultMotion, defaultSubtitleStyle, defaultTransitions } from "../../../scene/project";
import type { Subtitle } from "../../../scene/subtitles";
import { EffectsPanel, type EffectsPanelProps } from "./EffectsPanel";
import { followScrollTop } from "./list-follow";

const subtitles: Subtitle[] = [
  { number: 1, text: "First.", start: 0, end: 4, timed: true },
  { number: 2, text: "Second.", start: 4, end: 9, timed: false },
];

function renderPanel(props: Partial<EffectsPanelProps> = {}) {
  const clock = new PlaybackClock();
  clock.duration = 9;
  const handlers = { onSubtitleStyleChange: vi.fn(), onTransitionsChange: vi.fn(), onMotionChange: vi.fn() };
  render(
    <EffectsPanel
      subtitles={subtitles}
      subtitleStyle={defaultSubtitleStyle}
      transitions={defaultTransitions}
      motion={defaultMotion}
      clock={clock}
      {...handlers}
      {...props}
    />,
  );
  return { clock, ...handlers };
}

const tab = (name: RegExp) => screen.getByRole("button", { name });
// Disabled by itself or by its group, as the browser counts it (the test page leaves groups out).
const disabled = (field: HTMLElement) =>
  (field as HTMLInputElement).disabled || field.closest("fieldset")?.disabled === true;

describe("the effects panel", () => {
  it("marks its tabs with the subtitle count and a dot for each setting that is on", () => {
    renderPanel({ motion: { ...defaultMotion, enabled: false } });
    expect(tab(/^Subtitles/).textContent).toBe("Subtitles 2");
    expect(within(tab(/^Transitions/)).getByRole("img", { name: "enabled" })).toBeTruthy();
    expect(within(tab(/^Zoom\/pan/)).queryByRole("img")).toBeNull();
  });

  it("disables the choices of a setting that is off and reports only the changed field", () => {
    const { onTransitionsChange, onMotionChange } = renderPanel({
      transitions: { ...defaultTransitions, enabled: false },
      motion: { ...defaultMotion, enabled: false },
    });
    fireEvent.click(tab(/^Transitions/));
    const transitionChoices = [
      screen.getByRole("radio", { name: /^Crossfade/ }),
      screen.getByRole("radio", { name: /^Through black/ }),
      screen.getByRole("radio", { name: /^Slide/ }),
      screen.getByRole("slider", { name: /^Duration/ }),
    ];
    expect(transitionChoices.map(disabled)).toEqual([true, true, true, true]);
    fireEvent.click(screen.getByLabelText("Transitions between images"));
    expect(onTransitionsChange).toHaveBeenCalledWith({ enabled: true });

    fireEvent.click(tab(/^Zoom\/pan/));
    const motionChoices = [
      screen.getByRole("combobox", { name: /^Motion/ }),
      screen.getByRole("slider", { name: /^Strength/ }),
      screen.getByRole("checkbox", { name: "Smooth start and stop" }),
    ];
    expect(motionChoices.map(disabled)).toEqual([true, true, true]);
    fireEvent.click(screen.getByLabelText("Slow zoom/pan"));
    expect(onMotionChange).toHaveBeenCalledWith({ enabled: true });
  });

  it("a click on a subtitle moves the playhead just past its start, and the list highlights it", () => {
    const { clock } = renderPanel();
    const row = (text: string) => screen.getByRole("button", { name: new RegExp(text) });
    expect(row("First").getAttribute("aria-current")).toBe("true");
    act(() => fireEvent.click(row("Second")));
    expect(clock.time).toBeCloseTo(4.001);
    expect(row("Second").getAttribute("aria-current")).toBe("true");
    expect(row("First").getAttribute("aria-current")).toBeNull();
    expect(within(row("Second")).getByTitle("Estimated time").className).toContain("italic");
    expect(within(row("First")).getByTitle("Time from the timestamp").className).not.toContain("italic");
  });

  it("says where the subtitles come from while there are none", () => {
    renderPanel({ subtitles: [] });
    expect(tab(/^Subtitles/).textContent).toBe("Subtitles");
    expect(screen.getByText(/Subtitles come from the transcription/)).toBeTruthy();
    expect(screen.queryByLabelText("Size")).toBeNull();
  });
});

describe("the playing subtitle kept in view", () => {
  it.each([
    ["in view", 100, 0, null],
    ["at the view's lower edge", 280, 0, null],
    ["below the view", 300, 0, 200],
    ["above the view", 40, 200, 0],
    ["far below", 900, 0, 800],
  ])("a row %s", (_, rowTop, scrollTop, expected) => {
    expect(followScrollTop(rowTop, 20, scrollTop, 300)).toBe(expected);
  });
});
