import { waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { jsonAnswer, stubFetch, type SeenRequest } from "../test/fetch-stub";
import { CHUNK_SIZE, uploadInChunks, uploadWithProgress } from "./upload";

const BASE = "http://api.test/channels/c/videos/v/audio/merged";

afterEach(() => {
  vi.unstubAllGlobals();
});

// A backend that opens upload "u1", takes every chunk and answers the finish call.
function uploadBackend(overrides: Partial<Record<"open" | "chunk" | "finish", Response>> = {}) {
  return stubFetch((request: SeenRequest) => {
    if (request.method === "POST" && request.url === BASE) return overrides.open ?? jsonAnswer(201, { id: "u1" });
    if (request.method === "PUT") return overrides.chunk ?? new Response(null, { status: 204 });
    if (request.url.endsWith("/finish")) return overrides.finish ?? jsonAnswer(201, { id: "a1", source: "merged" });
    return new Response(null, { status: 204 });
  });
}

// A blob of zero bytes, with a few bytes set, whose bytes are made only when a slice is read:
// filling and copying a real 16 MiB blob takes seconds on a busy machine.
function sparseBlob(size: number, set: Record<number, number> = {}): Blob {
  const slice = (start = 0, end = size) => {
    const bytes = new Uint8Array(Math.max(0, Math.min(end, size) - start));
    for (const [at, value] of Object.entries(set)) if (+at >= start && +at < start + bytes.length) bytes[+at - start] = value;
    return { size: bytes.length, arrayBuffer: async () => bytes.buffer };
  };
  return { size, slice } as unknown as Blob;
}

const summary = (seen: SeenRequest[]) =>
  seen.map((r) => `${r.method} ${r.url.replace(BASE, "")}${r.method === "PUT" ? ` ${(r.body as Uint8Array).length}` : ""}`);

describe("uploadInChunks", () => {
  it.each([
    ["an empty blob is opened and finished at once", 0, ["POST ", "POST /u1/finish"], []],
    ["exactly one chunk", CHUNK_SIZE, ["POST ", `PUT /u1?position=0 ${CHUNK_SIZE}`, "POST /u1/finish"], [1]],
    [
      "one byte more is a second, one-byte chunk",
      CHUNK_SIZE + 1,
      ["POST ", `PUT /u1?position=0 ${CHUNK_SIZE}`, `PUT /u1?position=${CHUNK_SIZE} 1`, "POST /u1/finish"],
      [CHUNK_SIZE / (CHUNK_SIZE + 1), 1],
    ],
  ])("%s", async (_, size, requests, progress) => {
    const { seen } = uploadBackend();
    const reported: number[] = [];
    const answer = await uploadInChunks(BASE, sparseBlob(size), (f) => reported.push(f));
    expect(answer).toEqual({ id: "a1", source: "merged" });
    expect(summary(seen)).toEqual(requests);
    expect(reported).toEqual(progress);
    for (const put of seen.filter((r) => r.method === "PUT")) expect(put.body).toBeInstanceOf(Uint8Array);
  });

  it("sends the chunk's own bytes at its offset", async () => {
    const { seen } = uploadBackend();
    await uploadInChunks(BASE, sparseBlob(CHUNK_SIZE + 3, { 0: 5, [CHUNK_SIZE]: 7, [CHUNK_SIZE + 1]: 8, [CHUNK_SIZE + 2]: 9 }));
    const puts = seen.filter((r) => r.method === "PUT").map((r) => r.body as Uint8Array);
    expect([puts[0][0], [...puts[1]]]).toEqual([5, [7, 8, 9]]);
  });

  it("a finish call carries JSON only when a finish body is given", async () => {
    const { seen } = uploadBackend();
    await uploadInChunks(BASE, new Blob(["x"]));
    await uploadInChunks(BASE, new Blob(["x"]), undefined, { sources: ["a", "b"] });
    const finishes = seen.filter((r) => r.url.endsWith("/finish"));
    expect(finishes.map((r) => [r.body, r.headers.get("Content-Type")])).toEqual([
      [undefined, null],
      [JSON.stringify({ sources: ["a", "b"] }), "application/json"],
    ]);
  });

  it.each([
    ["a refused chunk, with the backend's message", { chunk: jsonAnswer(413, { error: "Chunk too big." }) }, "Chunk too big."],
    ["a refused chunk without a message", { chunk: new Response("no", { status: 500 }) }, "Could not save part of the file."],
    ["a refused finish", { finish: jsonAnswer(400, { field: "x" }) }, "Could not finish saving the file."],
    ["a finish answer that is not JSON", { finish: new Response("ok", { status: 201 }) }, undefined],
  ])("%s deletes the upload and fails", async (_, overrides, message) => {
    const { seen } = uploadBackend(overrides);
    const failure = await uploadInChunks(BASE, new Blob(["abc"])).catch((e: Error) => e);
    expect(failure).toBeInstanceOf(Error);
    if (message) expect((failure as Error).message).toBe(message);
    expect(seen.at(-1)).toMatchObject({ method: "DELETE", url: `${BASE}/u1` });
  });

  it("a refused start sends no delete", async () => {
    const { seen } = uploadBackend({ open: jsonAnswer(404, { error: "Video not found." }) });
    await expect(uploadInChunks(BASE, new Blob(["abc"]))).rejects.toThrow("Video not found.");
    expect(summary(seen)).toEqual(["POST "]);
  });
});

class FakeXhr {
  static last: FakeXhr | undefined;
  upload: { onprogress?: (e: { lengthComputable: boolean; loaded: number; total: number }) => void } = {};
  onload?: () => void;
  onerror?: () => void;
  onabort?: () => void;
  status = 0;
  response: unknown = null;
  responseType = "";
  headers: Record<string, string> = {};
  sent: unknown;
  opened: string[] = [];
  constructor() {
    FakeXhr.last = this;
  }
  open(method: string, url: string) {
    this.opened = [method, url];
  }
  setRequestHeader(name: string, value: string) {
    this.headers[name] = value;
  }
  send(body: unknown) {
    this.sent = body;
  }
  answer(status: number, response: unknown) {
    this.status = status;
    this.response = response;
    this.onload?.();
  }
}

describe("uploadWithProgress", () => {
  async function start(onProgress?: (f: number) => void) {
    vi.stubGlobal("XMLHttpRequest", FakeXhr);
    FakeXhr.last = undefined;
    const form = new FormData();
    form.append("file", new File(["RIFF"], "a.wav", { type: "audio/wav" }));
    const promise = uploadWithProgress(`${BASE}x`, form, onProgress);
    await waitFor(() => expect(FakeXhr.last?.sent).toBeDefined());
    return { promise, xhr: FakeXhr.last! };
  }

  it("posts multipart bytes, reports known progress and resolves on 201", async () => {
    const reported: number[] = [];
    const { promise, xhr } = await start((f) => reported.push(f));
    expect(xhr.opened).toEqual(["POST", `${BASE}x`]);
    expect(xhr.sent).toBeInstanceOf(Uint8Array);
    expect(xhr.headers["Content-Type"]).toMatch(/^multipart\/form-data; boundary=/);
    xhr.upload.onprogress!({ lengthComputable: false, loaded: 1, total: 0 });
    xhr.upload.onprogress!({ lengthComputable: true, loaded: 50, total: 200 });
    xhr.answer(201, { id: "a1" });
    expect(await promise).toEqual({ id: "a1" });
    expect(reported).toEqual([0.25]);
  });

  it.each([
    ["a 200 is refused too", 200, { id: "a1" }, "Could not upload the file."],
    ["the backend's message is kept", 400, { error: "Not an audio file." }, "Not an audio file."],
    ["an empty message is no message", 400, { error: "", field: "file" }, "Could not upload the file."],
    ["an answer that is not JSON has no message", 500, null, "Could not upload the file."],
  ])("%s", async (_, status, response, message) => {
    const { promise, xhr } = await start();
    xhr.answer(status, response);
    await expect(promise).rejects.toThrow(message);
  });

  it("a transfer error has its own message", async () => {
    const { promise, xhr } = await start();
    xhr.onerror!();
    await expect(promise).rejects.toThrow("Could not transfer the file. Please try again.");
  });
});
