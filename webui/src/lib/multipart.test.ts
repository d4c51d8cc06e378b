import { describe, expect, it } from "vitest";
import { encodeMultipart } from "./multipart";

describe("encodeMultipart", () => {
  it("escapes quotes and line breaks in names, and sends text line breaks as CRLF", async () => {
    const form = new FormData();
    form.append('we"ird\nname', "one\ntwo\r\nthree\rfour");
    form.append("file", new File(["x"], 'a "b".txt'));
    const { body, contentType } = await encodeMultipart(form, "B");
    expect(contentType).toBe("multipart/form-data; boundary=B");
    expect(new TextDecoder().decode(body)).toBe(
      '--B\r\nContent-Disposition: form-data; name="we%22ird%0D%0Aname"\r\n\r\none\r\ntwo\r\nthree\r\nfour\r\n' +
        '--B\r\nContent-Disposition: form-data; name="file"; filename="a %22b%22.txt"\r\nContent-Type: application/octet-stream\r\n\r\nx\r\n' +
        "--B--\r\n",
    );
  });

  it("keeps UTF-8 texts and an empty form is just the closing line", async () => {
    const form = new FormData();
    form.append("title", "Відео");
    const { body } = await encodeMultipart(form, "B");
    expect(new TextDecoder().decode(body)).toContain("\r\n\r\nВідео\r\n");
    expect(new TextDecoder().decode((await encodeMultipart(new FormData(), "B")).body)).toBe("--B--\r\n");
  });
});
