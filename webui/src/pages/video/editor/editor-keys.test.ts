import { describe, expect, it } from "vitest";
import { keyAction, type KeyState } from "./editor-keys";

const idle: KeyState = { selected: false, cutMode: false, bothMarks: false };
const element = (html: string) => {
  const holder = document.createElement("div");
  holder.innerHTML = html;
  return holder.firstElementChild;
};

describe("editor keys", () => {
  it.each([
    ["Space on the page plays", " ", document.body, idle, "togglePlay"],
    ["Space on a button is the button's", " ", element("<button></button>"), idle, null],
    ["Space in a text area types", " ", element("<textarea></textarea>"), idle, null],
    ["Delete in an input edits it", "Delete", element("<input>"), { ...idle, selected: true }, null],
    ["keys in a select are its own", "Backspace", element("<select></select>"), { ...idle, selected: true }, null],
    ["Delete removes the selected clip", "Delete", document.body, { ...idle, selected: true }, "removeClip"],
    [
      "Delete removes the selected clip even with both marks",
      "Backspace",
      document.body,
      { selected: true, cutMode: true, bothMarks: true },
      "removeClip",
    ],
    ["Delete with both marks cuts", "Delete", document.body, { ...idle, cutMode: true, bothMarks: true }, "applyCut"],
    ["Delete with nothing does nothing", "Delete", document.body, { ...idle, cutMode: true }, null],
    ["Escape leaves cut mode", "Escape", document.body, { ...idle, cutMode: true }, "leaveCutMode"],
    ["Escape outside cut mode does nothing", "Escape", document.body, idle, null],
    ["other keys do nothing", "a", document.body, idle, null],
  ] as const)("%s", (_, key, target, state, expected) => {
    expect(keyAction(key, target, state)).toBe(expected);
  });

  it("leaves content-editable elements their keys", () => {
    const editable = element('<div contenteditable="true"></div>') as HTMLElement;
    document.body.append(editable);
    expect(keyAction(" ", editable, idle)).toBeNull();
    editable.remove();
  });
});
