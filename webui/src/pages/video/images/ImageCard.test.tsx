import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { jsonAnswer, stubFetch } from "../../../test/fetch-stub";
import type { ImageRecord } from "../records";
import { ImageCard } from "./ImageCard";

const image: ImageRecord = {
  id: "aW1n",
  videoId: "v",
  name: "00-07",
  type: "image/jpeg",
  size: 1_572_864,
  width: 1920,
  height: 1080,
  url: "http://api.test/channels/c/videos/v/images/aW1n/file?v=9",
  createdAt: "2026-03-05T11:30:00",
};

const invoke = () => window.morvaneHost!.invoke as Mock;

beforeEach(() => invoke().mockReset());
afterEach(() => vi.unstubAllGlobals());

describe("ImageCard download", () => {
  const download = () => fireEvent.click(screen.getByRole("button", { name: "Download 00-07" }));

  it("asks the host where to save with the name, its extension and one filter, then has the backend copy it", async () => {
    invoke().mockResolvedValue("/home/me/Pictures/00-07.jpg");
    const { seen } = stubFetch(new Response(null, { status: 204 }));
    render(<ImageCard image={image} actionsBelow />);
    download();
    await waitFor(() => expect(seen).toHaveLength(1));
    expect(invoke().mock.calls).toEqual([
      ["chooseSavePath", { defaultPath: "00-07.jpg", filters: [{ name: "image/jpeg", extensions: ["jpg"] }] }],
    ]);
    expect([seen[0].method, seen[0].url, seen[0].body]).toEqual([
      "POST",
      "http://api.test/channels/c/videos/v/images/aW1n/save",
      JSON.stringify({ path: "/home/me/Pictures/00-07.jpg" }),
    ]);
    expect(seen[0].headers.get("Content-Type")).toBe("application/json");
  });

  it("does nothing when the dialog is cancelled", async () => {
    invoke().mockResolvedValue(null);
    const { seen } = stubFetch(new Response(null, { status: 204 }));
    render(<ImageCard image={image} actionsBelow />);
    download();
    await waitFor(() => expect(screen.getByRole("button", { name: "Download 00-07" })).toHaveProperty("disabled", false));
    expect(seen).toHaveLength(0);
  });

  it.each([
    ["the backend's refusal", () => jsonAnswer(500, { error: "Could not write the file." }), "Could not write the file."],
    ["no answer at all", () => Promise.reject(new TypeError("Failed to fetch")), "Couldn't save the image. Please try again."],
  ])("shows %s under the picture", async (_, answer, message) => {
    invoke().mockResolvedValue("/home/me/x.jpg");
    stubFetch(answer as () => Response);
    render(<ImageCard image={image} actionsBelow />);
    download();
    await screen.findByText(message);
  });
});

it("a gallery card keeps the view and delete on the picture and shows its texts", () => {
  const onDelete = vi.fn();
  render(<ImageCard image={image} onDelete={onDelete} deleting />);
  expect(screen.queryByRole("button", { name: "Download 00-07" })).toBeNull();
  expect(screen.getByRole("button", { name: "Delete 00-07" })).toHaveProperty("disabled", true);
  for (const text of ["1920×1080", "1.5 MB", "05/03/2026"]) screen.getByText(text);
  fireEvent.click(screen.getByRole("button", { name: "View 00-07" }));
  const dialog = screen.getByRole("dialog", { name: "00-07 1920×1080" });
  expect(dialog.querySelector("img")?.getAttribute("crossorigin")).toBe("anonymous");
});
