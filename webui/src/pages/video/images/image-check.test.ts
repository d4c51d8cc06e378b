import { describe, expect, it } from "vitest";
import { checkImageFile, extensionOf } from "./image-check";

const PNG = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const JPEG = [0xff, 0xd8, 0xff, 0xe0];

function fileOf(name: string, bytes: number[] | string, type = "", size?: number): File {
  const file = new File([typeof bytes === "string" ? bytes : new Uint8Array(bytes)], name, { type });
  if (size !== undefined) Object.defineProperty(file, "size", { value: size });
  return file;
}

const decodes = async () => ({ width: 640, height: 480 });
const breaks = async () => {
  throw new DOMException("bad", "InvalidStateError");
};

describe("checkImageFile", () => {
  it.each([
    ["a text file", fileOf("notes.txt", "hello", "text/plain"), "“notes.txt”: unsupported extension. Allowed: PNG, JPEG, WebP or GIF."],
    ["a name without an extension", fileOf("picture", PNG, "image/png"), "“picture”: unsupported extension. Allowed: PNG, JPEG, WebP or GIF."],
    ["a picture name of another type", fileOf("a.png", PNG, "image/svg+xml"), "“a.png” is not an image in a supported format (image/svg+xml)."],
    ["an empty file", fileOf("a.png", [], "image/png"), "“a.png” is empty."],
    ["a file one byte over 10 MB", fileOf("a.png", PNG, "image/png", 10_485_761), "“a.png” is too large (10 MB, maximum 10 MB)."],
    ["a .png holding text", fileOf("a.png", "just some text", "image/png"), "“a.png”: the file contents do not match an image format."],
  ])("refuses %s, in the order the checks run", async (_, file, message) => {
    expect(await checkImageFile(file, decodes)).toEqual({ ok: false, message });
  });

  it("a picture the decoder cannot read is damaged", async () => {
    expect(await checkImageFile(fileOf("a.webp", [..."RIFF0000WEBP"].map((c) => c.charCodeAt(0)), "image/webp"), breaks)).toEqual({
      ok: false,
      message: "Could not read “a.webp”: the file is damaged.",
    });
  });

  it.each([
    ["a .png holding JPEG bytes: the content is a picture", fileOf("a.png", JPEG, "image/png")],
    ["an upper-case extension and no browser type", fileOf("PHOTO.JPG", JPEG, "")],
    ["exactly 10 MB", fileOf("a.png", PNG, "image/png", 10_485_760)],
  ])("passes %s, with its pixel size", async (_, file) => {
    expect(await checkImageFile(file, decodes)).toEqual({ ok: true, width: 640, height: 480 });
  });

  it.each([
    ["photo.JPG", ".jpg"],
    ["archive.tar.GZ", ".gz"],
    ["noext", ""],
    [".png", ".png"],
  ])("the extension of %s is %j", (name, extension) => {
    expect(extensionOf(name)).toBe(extension);
  });
});
