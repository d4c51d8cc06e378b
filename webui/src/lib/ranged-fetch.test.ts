import { afterEach, expect, it, vi } from "vitest";
import { jsonAnswer, stubFetch } from "../test/fetch-stub";
import { boundedRangeFetch, rangeStep } from "./ranged-fetch";

afterEach(() => {
  vi.unstubAllGlobals();
});

it.each([
  ["an open range is bounded", "bytes=0-", `bytes=0-${rangeStep - 1}`],
  ["from any position", "bytes=5000-", `bytes=5000-${5000 + rangeStep - 1}`],
  ["a bounded range stays", "bytes=10-19", "bytes=10-19"],
  ["no range stays none", null, null],
])("%s", async (_, asked, sent) => {
  const { seen } = stubFetch(jsonAnswer(206, {}));
  const headers: Record<string, string> = { Accept: "*/*" };
  if (asked) headers.Range = asked;
  await boundedRangeFetch("http://api.test/render.mp4", { headers, method: "GET" });
  expect([seen[0].url, seen[0].headers.get("Range"), seen[0].headers.get("Accept")]).toEqual([
    "http://api.test/render.mp4",
    sent,
    "*/*",
  ]);
});
