import { afterEach, describe, expect, it, vi } from "vitest";
import { jsonAnswer, stubFetch } from "../../test/fetch-stub";
import { homeLoader } from "./HomePage";

const load = () => homeLoader({ request: new Request("http://app.localhost/"), params: {}, context: {} } as Parameters<typeof homeLoader>[0]);

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("homeLoader", () => {
  const entry = { channel: { id: "c", name: "C", imageUrl: null }, days: 7, lastUploadedAt: "2026-03-01T10:00:00.000Z", video: null };

  it.each([
    ["the schedule", jsonAnswer(200, [entry]), { items: [entry] }],
    ["no channels folder (the settings redirect)", jsonAnswer(503, { error: "No folder.", code: "storage" }), { items: [] }],
    ["a 404", jsonAnswer(404, { error: "Not found." }), { items: [] }],
    ["a backend message", jsonAnswer(500, { error: "The disk is on fire." }), { items: [], error: "The disk is on fire." }],
    ["an answer without a message", new Response("oops", { status: 502 }), { items: [], error: "Application error. Please try again." }],
  ])("never throws: %s", async (_, answer, expected) => {
    stubFetch(answer);
    expect(await load()).toEqual(expected);
  });

  it("never throws: no answer at all", async () => {
    stubFetch();
    expect(await load()).toEqual({ items: [] });
  });
});
