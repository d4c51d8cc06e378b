import { afterEach, describe, expect, it, vi } from "vitest";
import { api, API, ApiError, cloneFormData, plainApi, toActionError } from "./api";
import { jsonAnswer, stubFetch } from "../test/fetch-stub";

afterEach(() => {
  vi.unstubAllGlobals();
});

async function outcome(promise: Promise<unknown>) {
  try {
    return { value: await promise };
  } catch (thrown) {
    if (thrown instanceof ApiError) return { apiError: [thrown.status, thrown.message, thrown.field] };
    if (thrown instanceof Response) {
      return { response: [thrown.status, thrown.headers.get("Location"), thrown.status === 302 ? null : await thrown.text()] };
    }
    return { other: String(thrown) };
  }
}

const storage = { error: "The channels folder is not set.", code: "storage" };

describe("plainApi", () => {
  it.each([
    ["a read refused for storage stays an error", jsonAnswer(503, storage), [503, storage.error, true]],
    ["a missing record stays an error", jsonAnswer(404, { error: "Video not found." }), [404, "Video not found.", true]],
    ["an answer without its own text says so", new Response("<html>", { status: 502 }), [502, "Application error. Please try again.", false]],
    ["an empty error text is no text of its own", jsonAnswer(400, { error: "" }), [400, "Application error. Please try again.", false]],
  ])("%s", async (_, answer, expected) => {
    stubFetch(answer);
    const thrown = await plainApi(API + "/x").catch((error: unknown) => error);
    expect(thrown).toBeInstanceOf(ApiError);
    const { status, message, fromAnswer } = thrown as ApiError;
    expect([status, message, fromAnswer]).toEqual(expected);
  });
});

describe("api error policy", () => {
  it.each([
    ["a read refused for storage goes to the settings page", undefined, jsonAnswer(503, storage), { response: [302, "/settings?missing=1", null] }],
    ["a lower-case get is a read too", "get", jsonAnswer(503, storage), { response: [302, "/settings?missing=1", null] }],
    ["a write refused for storage is an error", "PUT", jsonAnswer(503, storage), { apiError: [503, storage.error, undefined] }],
    ["a 503 without the storage code is an error", "GET", jsonAnswer(503, { error: "Busy" }), { apiError: [503, "Busy", undefined] }],
    ["a missing record on a read is the 404 page", "GET", jsonAnswer(404, { error: "Video not found." }), { response: [404, null, "Not found"] }],
    ["a 404 on a delete is an error", "DELETE", jsonAnswer(404, { error: "Video not found." }), { apiError: [404, "Video not found.", undefined] }],
    ["the field travels with the message", "POST", jsonAnswer(400, { error: "Name is required.", field: "name" }), { apiError: [400, "Name is required.", "name"] }],
    ["a body that is not JSON gives the general message", "POST", new Response("<html>oops", { status: 500 }), { apiError: [500, "Application error. Please try again.", undefined] }],
    ["a JSON body that is not an object gives the general message", "POST", jsonAnswer(400, ["x"]), { apiError: [400, "Application error. Please try again.", undefined] }],
    ["a 204 gives nothing", "PUT", new Response(null, { status: 204 }), { value: undefined }],
    ["a 200 gives the parsed body", undefined, jsonAnswer(200, { ok: 1 }), { value: { ok: 1 } }],
  ])("%s", async (_, method, answer, expected) => {
    stubFetch(answer);
    expect(await outcome(api(API + "/x", { method }))).toEqual(expected);
  });

  it("a network failure is thrown as it is, and toActionError passes it on", async () => {
    stubFetch();
    const failure = await api(API + "/x", { method: "POST" }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(TypeError);
    expect(() => toActionError(failure)).toThrow(failure as Error);
    expect(toActionError(new ApiError(400, "Bad", "title"))).toEqual({ error: "Bad", field: "title" });
  });

  it("passes the router request's signal on and adds no header to a JSON call", async () => {
    const { fetchStub } = stubFetch(jsonAnswer(200, {}));
    const controller = new AbortController();
    const request = new Request("http://app.localhost/settings", { signal: controller.signal });
    await api(API + "/settings", { method: "PUT", body: "{}", request });
    const init = fetchStub.mock.calls[0][1]!;
    expect(init.signal).toBe(request.signal);
    expect(new Headers(init.headers).has("Content-Type")).toBe(false);
    expect("request" in init).toBe(false);
  });
});

describe("form bodies", () => {
  it("go as multipart bytes built by the client, never as a form or a file", async () => {
    const { seen } = stubFetch(jsonAnswer(201, {}));
    const form = new FormData();
    form.append("name", "My channel");
    form.append("image", new File([new Uint8Array([137, 80, 78, 71])], "pic.png", { type: "image/png" }));
    await api(API + "/channels", { method: "POST", body: form });

    const { body, headers } = seen[0];
    expect(body).toBeInstanceOf(Uint8Array);
    const boundary = /^multipart\/form-data; boundary=(.+)$/.exec(headers.get("Content-Type")!)![1];
    const text = new TextDecoder("latin1").decode(body as Uint8Array);
    expect(text).toBe(
      `--${boundary}\r\nContent-Disposition: form-data; name="name"\r\n\r\nMy channel\r\n` +
        `--${boundary}\r\nContent-Disposition: form-data; name="image"; filename="pic.png"\r\nContent-Type: image/png\r\n\r\n\x89PNG\r\n` +
        `--${boundary}--\r\n`,
    );
  });

  it("a blob body goes as its bytes", async () => {
    const { seen } = stubFetch(jsonAnswer(200, {}));
    await api(API + "/x", { method: "PUT", body: new Blob(["abc"], { type: "text/plain" }) });
    expect(seen[0].body).toEqual(new Uint8Array([97, 98, 99]));
    expect(seen[0].headers.get("Content-Type")).toBe("text/plain");
  });

  it("cloneFormData copies every entry in order, files read into new files", async () => {
    const original = new File(["data"], "a.wav", { type: "audio/wav", lastModified: 1234 });
    const form = new FormData();
    form.append("a", "1");
    form.append("file", original);
    form.append("a", "2");
    const copy = await cloneFormData(form);
    const entries = [...copy.entries()];
    expect(entries.map(([name]) => name)).toEqual(["a", "file", "a"]);
    const file = entries[1][1] as File;
    expect(file).not.toBe(original);
    expect([file.name, file.type, file.lastModified, await file.text()]).toEqual(["a.wav", "audio/wav", 1234, "data"]);
  });
});
