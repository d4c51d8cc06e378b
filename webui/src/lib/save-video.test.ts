import { afterEach, describe, expect, it, vi } from "vitest";
import { jsonAnswer, stubFetch } from "../test/fetch-stub";
import { submitVideoForm } from "./save-video";

afterEach(() => {
  vi.unstubAllGlobals();
});

function formRequest(fields: Record<string, string | File>) {
  const form = new FormData();
  for (const [name, value] of Object.entries(fields)) form.append(name, value);
  return new Request("http://app.localhost/channels/c/videos/new", { method: "POST", body: form });
}

const decoded = (body: unknown) => new TextDecoder().decode(body as Uint8Array);

describe("submitVideoForm", () => {
  it("leaves out a thumbnail input with no file and sends our own multipart bytes", async () => {
    const { seen } = stubFetch(jsonAnswer(201, { id: "v" }));
    const request = formRequest({ title: "One", thumbnail: new File([], "", { type: "application/octet-stream" }) });
    await expect(submitVideoForm(request, "http://api.test/channels/c/videos", "POST")).resolves.toBeUndefined();
    expect(seen[0].method).toBe("POST");
    expect(seen[0].body).toBeInstanceOf(Uint8Array);
    expect(seen[0].headers.get("Content-Type")).toMatch(/^multipart\/form-data; boundary=/);
    const body = decoded(seen[0].body);
    expect(body).toContain('name="title"\r\n\r\nOne');
    expect(body).not.toContain('name="thumbnail"');
  });

  it("gives a refusal with its field and keeps a chosen thumbnail in the body", async () => {
    const { seen } = stubFetch(jsonAnswer(409, { error: "Taken.", field: "title" }));
    const request = formRequest({ title: "one", thumbnail: new File(["png"], "t.png", { type: "image/png" }) });
    await expect(submitVideoForm(request, "http://api.test/channels/c/videos", "POST")).resolves.toEqual({
      error: "Taken.",
      field: "title",
    });
    expect(decoded(seen[0].body)).toContain('name="thumbnail"; filename="t.png"');
  });

  it("rethrows what is not a refusal", async () => {
    stubFetch();
    await expect(submitVideoForm(formRequest({ title: "x" }), "http://api.test/v", "PATCH")).rejects.toThrow(TypeError);
  });
});
