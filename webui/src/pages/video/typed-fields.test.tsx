import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, expect, it, vi } from "vitest";
import { typingPauseMs, useTypedFields, type TypedTexts } from "./typed-fields";

const pauseTimer = () => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function Page({ fieldKey = 0 }: { fieldKey?: number }) {
  const [texts, setTexts] = useState<TypedTexts>({ script: "" });
  const typing = useTypedFields((typed) => setTexts((shown) => ({ ...shown, ...typed })));
  return (
    <form onInput={typing.onInput}>
      <textarea key={fieldKey} name="script" aria-label="script" defaultValue="" />
      <textarea name="notes" aria-label="notes" defaultValue="" />
      <output aria-label="state">{JSON.stringify(texts)}</output>
      <output aria-label="filled">{JSON.stringify(typing.filled)}</output>
      <button type="button" onClick={typing.flush}>
        flush
      </button>
    </form>
  );
}

const type = (label: string, value: string) => fireEvent.input(screen.getByLabelText(label), { target: { value } });
const shown = (label: string) => screen.getByLabelText(label).textContent;
const wait = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

it("hears a field's text once the typing pauses, every key since in one update, and at once on a flush", async () => {
  pauseTimer();
  render(<Page />);
  type("script", "a");
  await wait(typingPauseMs - 1);
  type("script", "ab");
  await wait(typingPauseMs - 1);
  expect(shown("state")).toBe('{"script":""}');
  await wait(1);
  expect(shown("state")).toBe('{"script":"ab"}');

  type("script", "abc");
  type("notes", "not one of the page's texts");
  fireEvent.click(screen.getByRole("button", { name: "flush" }));
  expect(shown("state")).toBe('{"script":"abc"}');
  await wait(typingPauseMs);
  expect(shown("state")).toBe('{"script":"abc"}');
});

it("says at once whether a field is blank, until its text is heard", () => {
  render(<Page />);
  type("script", "  x ");
  expect(shown("filled")).toBe('{"script":true}');
  type("script", " \n ");
  expect(shown("filled")).toBe('{"script":false}');
  fireEvent.click(screen.getByRole("button", { name: "flush" }));
  expect([shown("filled"), shown("state")]).toEqual(["{}", '{"script":" \\n "}']);
});

it("does not hear a field whose text was replaced before the pause", async () => {
  pauseTimer();
  const { rerender } = render(<Page />);
  type("script", "typed");
  rerender(<Page fieldKey={1} />);
  await wait(typingPauseMs);
  expect([shown("state"), shown("filled")]).toEqual(['{"script":""}', "{}"]);
});
