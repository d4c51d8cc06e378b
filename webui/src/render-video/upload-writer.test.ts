import { afterEach, describe, expect, it, vi } from "vitest";
import { jsonAnswer, stubFetch, type SeenRequest } from "../test/fetch-stub";
import { stallBounds } from "./stall";
import { openRenderUpload } from "./upload-writer";

const apiUrl = "http://api.test/channels/c/videos/v";
const uploadUrl = `${apiUrl}/editor/render/u1`;
const stored = { id: "Q2xpcA", name: "Clip (2)", type: "video/mp4", size: 6, url: `${apiUrl}/editor/videos/Q2xpcA/file` };

afterEach(() => vi.unstubAllGlobals());

// The backend as the upload meets it: `put` answers each PUT.
function backend(put: (request: SeenRequest) => Response | Promise<Response> = () => new Response(null, { status: 204 })) {
  return stubFetch((request) => {
    if (request.method === "POST" && request.url === `${apiUrl}/editor/render`) return jsonAnswer(201, { id: "u1" });
    if (request.method === "PUT") return put(request);
    if (request.method === "POST" && request.url === `${uploadUrl}/finish`) return jsonAnswer(201, stored);
    return new Response(null, { status: 204 });
  });
}

const calls = (seen: SeenRequest[]) => seen.map(({ method, url }) => `${method} ${url}`);

describe("the render upload", () => {
  it("sends each write as one PUT of its bytes at its position, rewrites included, then finishes", async () => {
    const { seen } = backend();
    const upload = await openRenderUpload(apiUrl, new AbortController().signal, stallBounds);
    const writer = upload.writable.getWriter();
    await writer.write({ type: "write", data: new Uint8Array([1, 2, 3, 4]), position: 0 });
    await writer.write({ type: "write", data: new Uint8Array([5, 6]), position: 4 });
    await writer.write({ type: "write", data: new Uint8Array([9]), position: 1 });
    await writer.close();
    expect(await upload.finish()).toEqual(stored);
    expect(calls(seen)).toEqual([
      `POST ${apiUrl}/editor/render`,
      `PUT ${uploadUrl}?position=0`,
      `PUT ${uploadUrl}?position=4`,
      `PUT ${uploadUrl}?position=1`,
      `POST ${uploadUrl}/finish`,
    ]);
    const put = seen[2];
    expect([put.headers.get("Content-Type"), [...(put.body as Uint8Array)]]).toEqual(["application/octet-stream", [5, 6]]);
  });

  it("fails a write answered 413 with the backend's message and keeps it as the upload's failure", async () => {
    backend(() => jsonAnswer(413, { error: "The chunk is too large." }));
    const upload = await openRenderUpload(apiUrl, new AbortController().signal, stallBounds);
    const writer = upload.writable.getWriter();
    await expect(writer.write({ type: "write", data: new Uint8Array(8), position: 0 })).rejects.toThrow(
      "The chunk is too large.",
    );
    expect((upload.failure() as Error).message).toBe("The chunk is too large.");
  });

  it("refuses a write that crosses a chunk boundary without sending it", async () => {
    const { seen } = backend();
    const upload = await openRenderUpload(apiUrl, new AbortController().signal, stallBounds);
    const writer = upload.writable.getWriter();
    await expect(writer.write({ type: "write", data: new Uint8Array(2), position: 16_777_215 })).rejects.toThrow(
      "Could not write the file",
    );
    expect(seen.filter((request) => request.method === "PUT")).toHaveLength(0);
  });

  it.each([
    ["opening", 500, "Could not start rendering (500)."],
    ["finishing", 409, "Could not save the video (409)."],
  ])("reports a refused %s with the status", async (step, status, text) => {
    stubFetch((request) =>
      request.url.endsWith("/finish") || step === "opening"
        ? new Response("no", { status })
        : jsonAnswer(201, { id: "u1" }),
    );
    const open = openRenderUpload(apiUrl, new AbortController().signal, stallBounds);
    if (step === "opening") return expect(open).rejects.toThrow(text);
    await expect((await open).finish()).rejects.toThrow(text);
  });

  it("aborts a PUT in flight on cancel; the discard ends once the backend has answered the delete", async () => {
    let began!: () => void;
    const putStarted = new Promise<void>((resolve) => (began = resolve));
    const { fetchStub } = backend();
    fetchStub.mockImplementationOnce(async () => jsonAnswer(201, { id: "u1" }));
    fetchStub.mockImplementationOnce(
      (_url, init) =>
        new Promise((_, reject) => {
          began();
          init!.signal!.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError")));
        }),
    );
    const cancel = new AbortController();
    const upload = await openRenderUpload(apiUrl, cancel.signal, stallBounds);
    const write = upload.writable.getWriter().write({ type: "write", data: new Uint8Array(4), position: 0 });
    await putStarted;
    cancel.abort();
    await expect(write).rejects.toThrow("aborted");
    let deleted!: (response: Response) => void;
    fetchStub.mockImplementationOnce(() => new Promise((resolve) => (deleted = resolve)));
    let discarded = false;
    const discard = upload.discard().then(() => (discarded = true));
    expect(fetchStub).toHaveBeenLastCalledWith(uploadUrl, { method: "DELETE" });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(discarded).toBe(false);
    deleted(new Response(null, { status: 204 }));
    await discard;
  });

  it("gives up a pending opening on cancel, and deletes the upload once the backend has opened it", async () => {
    let answer!: (response: Response) => void;
    const { fetchStub } = backend();
    fetchStub.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    const cancel = new AbortController();
    const open = openRenderUpload(apiUrl, cancel.signal, stallBounds);
    cancel.abort(new DOMException("cancelled", "AbortError"));
    await expect(open).rejects.toThrow("cancelled");
    answer(jsonAnswer(201, { id: "u1" }));
    await vi.waitFor(() => expect(fetchStub).toHaveBeenLastCalledWith(uploadUrl, { method: "DELETE" }));
  });

  it("ends a PUT that gets no answer within its bound as a stalled write", async () => {
    const { fetchStub } = backend();
    fetchStub.mockImplementationOnce(async () => jsonAnswer(201, { id: "u1" }));
    fetchStub.mockImplementationOnce(
      (_url, init) =>
        new Promise((_, reject) => init!.signal!.addEventListener("abort", () => reject(new DOMException("x", "AbortError")))),
    );
    const upload = await openRenderUpload(apiUrl, new AbortController().signal, { ...stallBounds, request: 20 });
    await expect(upload.writable.getWriter().write({ type: "write", data: new Uint8Array(4), position: 0 })).rejects.toThrow(
      "Rendering failed. (Could not write the file)",
    );
  });
});
