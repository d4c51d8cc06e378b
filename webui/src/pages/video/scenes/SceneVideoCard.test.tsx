import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { stubFetch } from "../../../test/fetch-stub";
import { SceneVideoCard } from "./SceneVideoCard";

const clip = {
  id: "Y2xpcA",
  name: "00-07_1",
  type: "video/mp4",
  size: 3_145_728,
  url: "http://api.test/channels/c/videos/v/videos/Y2xpcA/file?v=2",
  createdAt: "2026-03-05T11:30:00",
};

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

it("fetches the clip into a blob: address on the first play only, and lets it go with the card", async () => {
  const { seen } = stubFetch(new Response(new Uint8Array([0, 0, 0, 0x18]), { status: 200 }));
  vi.spyOn(URL, "createObjectURL").mockReturnValue("blob:http://app.localhost/1");
  const revoke = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => {});
  const { unmount } = render(<SceneVideoCard clip={clip} onDelete={() => {}} />);
  expect(seen).toHaveLength(0);
  expect(document.querySelector("video")).toBeNull();
  for (const text of ["MP4", "3 MB", "05/03/2026"]) screen.getByText(text);

  fireEvent.click(screen.getByRole("button", { name: "00-07_1" }));
  await waitFor(() => expect(document.querySelector("video")?.getAttribute("src")).toBe("blob:http://app.localhost/1"));
  fireEvent.click(screen.getByRole("button", { name: "View “00-07_1”" }));
  const viewer = screen.getByRole("dialog", { name: "00-07_1" }).querySelector("video")!;
  expect([viewer.getAttribute("src"), viewer.autoplay, seen.map((r) => r.url)]).toEqual([
    "blob:http://app.localhost/1",
    true,
    [clip.url],
  ]);
  unmount();
  expect(revoke).toHaveBeenCalledWith("blob:http://app.localhost/1");
});
