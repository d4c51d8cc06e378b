import { expect, it } from "vitest";
import { combinePrompt } from "./combine-prompt";

it.each([
  ["Describe scenes.", "Hello.\nWorld.", "Describe scenes.\n\nHello.\nWorld."],
  ["  Describe scenes.\n", "\n Hello. ", "Describe scenes.\n\nHello."],
  ["Describe scenes.", "   ", "Describe scenes."],
  ["", "Hello.", "Hello."],
  ["", "", ""],
])("%j with the script %j gives %j", (prompt, script, text) => {
  expect(combinePrompt(prompt, script)).toBe(text);
});
