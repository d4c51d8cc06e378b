import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import type { Video } from "../../lib/save-video";
import { ScriptStep } from "./ScriptStep";

const video = { script: "ab", updatedAt: "2026-12-01T10:00:00.000Z" } as Video;
const note = "Video script: the text is too long (maximum 50,000 characters).";

afterEach(cleanup);

// A paste as the web view makes it: the paste event, then the text the field let in.
async function paste(field: HTMLTextAreaElement, text: string, arrived: string) {
  fireEvent.paste(field, { clipboardData: { getData: (type: string) => (type === "text/plain" ? text : "") } });
  field.value = arrived;
  fireEvent.input(field);
  await act(() => new Promise((done) => setTimeout(done, 0)));
}

it("says at the field when its limit cut a paste, until the field is edited again", async () => {
  render(<ScriptStep video={video} />);
  const field = screen.getByLabelText("Video script") as HTMLTextAreaElement;

  field.setSelectionRange(1, 1);
  await paste(field, "x".repeat(60_000), "a" + "x".repeat(49_998) + "b");
  expect(screen.getByText(note)).toBeTruthy();
  expect(field.getAttribute("aria-invalid")).toBe("true");

  fireEvent.input(field);
  expect(await screen.findByText("Up to 50,000 characters.")).toBeTruthy();
  expect(screen.queryByText(note)).toBeNull();
});

it.each([
  ["a paste that fits, its line breaks as the field keeps them", "X\r\nY\rZ", 1, 2, "aX\nY\nZ"],
  ["a paste that fills the field exactly", "y".repeat(49_998), 2, 2, "ab" + "y".repeat(49_998)],
])("says nothing after %s", async (_, text, start, end, arrived) => {
  render(<ScriptStep video={video} />);
  const field = screen.getByLabelText("Video script") as HTMLTextAreaElement;
  field.setSelectionRange(start, end);
  await paste(field, text, arrived);
  expect(screen.queryByText(note)).toBeNull();
});

it("a paste into a full field that lets nothing in is a cut too", async () => {
  render(<ScriptStep video={{ ...video, script: "z".repeat(50_000) }} />);
  const field = screen.getByLabelText("Video script") as HTMLTextAreaElement;
  field.setSelectionRange(50_000, 50_000);
  fireEvent.paste(field, { clipboardData: { getData: () => "more" } });
  expect(await screen.findByText(note)).toBeTruthy();
});
