import { expect, it } from "vitest";
import { cx } from "./cx";

it("cx joins only the values that are not empty", () => {
  expect(cx("a", "", false, null, undefined, 0, "b")).toBe("a b");
});
