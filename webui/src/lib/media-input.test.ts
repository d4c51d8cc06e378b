import { afterEach, expect, it, vi } from "vitest";
import { stubFetch } from "../test/fetch-stub";
import { backendInput } from "./media-input";
import { rangeStep } from "./ranged-fetch";

afterEach(() => {
  vi.unstubAllGlobals();
});

// Bytes that are no container: the reader gives up after its first read.
const notMedia = () => new Response(new Uint8Array(64), { status: 206, headers: { "Content-Range": "bytes 0-63/64" } });

it.each([
  ["with a read limit every read is bounded", 1024 * 1024, `bytes=0-${rangeStep - 1}`],
  ["without one the reader asks as it will", undefined, "bytes=0-"],
])("%s", async (_, limit, range) => {
  const { seen } = stubFetch(notMedia);
  const input = backendInput("http://api.test/render.mp4", limit);
  await expect(input.getFormat()).rejects.toThrow();
  expect(seen.map((request) => request.headers.get("Range"))).toContain(range);
  input.dispose();
});
