import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { jsonAnswer, stubFetch } from "../test/fetch-stub";
import { LegalDialog, LegalDocument } from "./LegalDocument";

const NOTICES = "react        MIT      Copyright (c) Meta\n  pixi.js    MIT      a very long line that must not wrap ".padEnd(300, "x");

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("LegalDocument", () => {
  it("shows the notices exactly as written, in one unwrapped block", async () => {
    const { seen } = stubFetch(jsonAnswer(200, { text: NOTICES, version: "v" }));
    const { container } = render(<LegalDocument doc="notices" />);
    expect(screen.getByText("Loading the agreement…")).toBeTruthy();
    await waitFor(() => expect(container.querySelector("pre")).not.toBeNull());
    const pre = container.querySelector("pre")!;
    expect([pre.textContent, pre.className.includes("whitespace-pre")]).toEqual([NOTICES, true]);
    expect(seen.map((r) => r.url)).toEqual(["http://api.test/legal/notices"]);
  });

  it("lays the agreement out in paragraphs with headings set apart", async () => {
    stubFetch(jsonAnswer(200, { text: "1. TERMS\n1.1. First\nclause.\n\nClosing words.", version: "v" }));
    render(<LegalDocument doc="eula" />);
    const heading = await screen.findByText("1. TERMS");
    expect(heading.className).toContain("font-semibold");
    expect(screen.getByText("1.1. First clause.").className).not.toContain("font-semibold");
    expect(screen.getByText("Closing words.")).toBeTruthy();
  });

  it.each([
    ["a failed request", () => jsonAnswer(500, { error: "x" })],
    ["an empty text", () => jsonAnswer(200, { text: "", version: "v" })],
  ])("%s shows that the text could not be loaded", async (_, answer) => {
    stubFetch(answer());
    render(<LegalDocument doc="eula" />);
    expect((await screen.findByRole("alert")).textContent).toBe("Could not load the agreement text.");
  });
});

describe("LegalDialog", () => {
  it("is named by its title and closes from its own button and from Escape", async () => {
    stubFetch(jsonAnswer(200, { text: "Notice", version: "v" }));
    const onClose = vi.fn();
    render(<LegalDialog doc="notices" onClose={onClose} />);
    screen.getByRole("dialog", { name: "Third-party components" });
    await screen.findByText("Notice");
    fireEvent.click(screen.getAllByRole("button", { name: "Close" }).at(-1)!);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
