import { expect, it } from "vitest";
import { jsonAnswer } from "../test/fetch-stub";
import { errorText } from "./error-text";

it.each([
  ["the backend's message", jsonAnswer(413, { error: "The chunk is too large." }), "The chunk is too large."],
  ["the fallback with the status", new Response("<html>", { status: 502 }), "Could not start rendering (502)."],
  ["the fallback for an empty error", jsonAnswer(500, { error: "" }), "Could not start rendering (500)."],
  ["the fallback for no body", new Response(null, { status: 404 }), "Could not start rendering (404)."],
])("a refused answer reads as %s", async (_, answer, text) => {
  expect(await errorText(answer, "editor.render.startFailed")).toBe(text);
});
