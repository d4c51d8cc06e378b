import { describe, expect, it } from "vitest";
import type { ImageRecord } from "../records";
import { picturesOnly, onePicture } from "./file-drop";
import { createdDate, pictureSizeText, saveDialogRequest, saveRouteOf, shownImages } from "./image-rules";

const image = (name: string, extra: Partial<ImageRecord> = {}): ImageRecord => ({
  id: name,
  videoId: "v",
  name,
  type: "image/png",
  size: 1,
  width: null,
  height: null,
  url: `http://api.test/channels/c/videos/v/images/${name}/file?v=1`,
  createdAt: "2026-03-05T14:30:00.000Z",
  ...extra,
});

describe("the gallery's list", () => {
  const names = (list: ImageRecord[]) => list.map((item) => item.name);
  const all = ["10-07", "00-07b", "2", "00-07", "Кадр-3", "10", "1-00-07"].map((name) => image(name));

  it("a search keeps the names that hold it, sorted with numbers by value", () => {
    expect(names(shownImages(all, " 0-07 "))).toEqual(["00-07", "00-07b", "1-00-07", "10-07"]);
    expect(names(shownImages(all, "КАДР"))).toEqual(["Кадр-3"]);
    expect(names(shownImages(all, ""))).toEqual(["00-07", "00-07b", "1-00-07", "2", "10", "10-07", "Кадр-3"]);
  });
});

describe("a picture's download", () => {
  it.each([
    ["image/png", { defaultPath: "00-07.png", filters: [{ name: "image/png", extensions: ["png"] }] }],
    ["image/jpeg", { defaultPath: "00-07.jpg", filters: [{ name: "image/jpeg", extensions: ["jpg"] }] }],
    ["image/webp", { defaultPath: "00-07.webp", filters: [{ name: "image/webp", extensions: ["webp"] }] }],
    ["image/gif", { defaultPath: "00-07.gif", filters: [{ name: "image/gif", extensions: ["gif"] }] }],
    ["image/bmp", { defaultPath: "00-07" }],
  ])("a picture of type %s asks the save dialog for %j", (type, request) => {
    expect(saveDialogRequest({ name: "00-07", type })).toEqual(request);
  });

  it.each([
    ["http://api.test/channels/c/videos/v/images/aW1n/file?v=17", "http://api.test/channels/c/videos/v/images/aW1n/save"],
    ["api://localhost/channels/c/videos/v/images/aW1n/file", "api://localhost/channels/c/videos/v/images/aW1n/save"],
  ])("the copy route of %s is %s", (url, route) => {
    expect(saveRouteOf(url)).toBe(route);
  });
});

describe("a picture card's texts", () => {
  it.each([
    [{ width: 1920, height: 1080 }, "1920×1080"],
    [{ width: 1920, height: null }, "PNG"],
    [{ type: "image/webp" }, "WEBP"],
  ])("the size line of %j is %s", (extra, text) => {
    expect(pictureSizeText(image("a", extra))).toBe(text);
  });

  it("the date is the date part of the card's time, and nothing for no moment", () => {
    expect(createdDate("2026-03-05T11:30:00")).toBe("05/03/2026");
    expect(createdDate("not a time")).toBe("");
  });
});

describe("the drop zones' look", () => {
  const file = (type: string) => ({ kind: "file", type });
  it.each([
    ["two pictures", [file("image/png"), file("image/jpeg")], true, false],
    ["one picture", [file("image/webp")], true, true],
    ["a picture and a text file", [file("image/png"), file("text/plain")], false, false],
    ["dragged text", [{ kind: "string", type: "text/plain" }], false, false],
    ["nothing", [], false, false],
  ])("%s: the gallery accepts %s, a scene %s", (_, items, gallery, scene) => {
    expect([picturesOnly(items), onePicture(items)]).toEqual([gallery, scene]);
  });
});
