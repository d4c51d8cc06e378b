import { act, renderHook, waitFor } from "@testing-library/react";
import { expect, it, vi } from "vitest";
import { probeDuration } from "../../lib/duration-probe";
import { useAudioDuration } from "./audio-duration";

vi.mock("../../lib/duration-probe", () => ({ probeDuration: vi.fn() }));

it("reads the track's length, none while another address is read, and drops a late answer", async () => {
  const answers = new Map<string, (seconds: number | null) => void>();
  vi.mocked(probeDuration).mockImplementation((url) => new Promise((resolve) => answers.set(url, resolve)));
  const { result, rerender } = renderHook(({ url }) => useAudioDuration(url), {
    initialProps: { url: "http://api.test/a/file?v=1" as string | null },
  });
  expect(probeDuration).toHaveBeenCalledWith("http://api.test/a/file?v=1", "audio");
  await act(async () => answers.get("http://api.test/a/file?v=1")!(12.5));
  expect(result.current).toBe(12.5);

  rerender({ url: "http://api.test/b/file?v=1" });
  expect(result.current).toBeNull();
  rerender({ url: "http://api.test/c/file?v=1" });
  await act(async () => answers.get("http://api.test/b/file?v=1")!(99));
  expect(result.current).toBeNull();
  await act(async () => answers.get("http://api.test/c/file?v=1")!(3));
  await waitFor(() => expect(result.current).toBe(3));

  rerender({ url: null });
  expect(result.current).toBeNull();
});
