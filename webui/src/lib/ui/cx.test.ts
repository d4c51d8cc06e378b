import { expect, it } from "vitest";
import { cx } from "./cx";

// The class attribute a component ends up with, for the ways components call the joiner.
it.each<[string, Parameters<typeof cx>, string]>([
  ["a state that is off leaves no word behind", ["tab", false, "wide"], "tab wide"],
  ["a class the caller did not pass leaves no blank", ["button", undefined], "button"],
  ["a count of zero in a condition is no class", ["badge", 0], "badge"],
  ["a variant looked up and not found is no class", ["field", null, ""], "field"],
  ["every kind of nothing at once", ["a", "", false, null, undefined, 0, "b"], "a b"],
])("%s", (_, values, className) => {
  expect(cx(...values)).toBe(className);
});
