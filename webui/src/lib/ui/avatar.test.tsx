import { render } from "@testing-library/react";
import { expect, it } from "vitest";
import { Avatar, initials } from "./avatar";

it.each([
  ["Морська хвиля", "МХ"],
  ["first second third", "FS"],
  ["  spaced   out  ", "SO"],
  ["", "?"],
  ["   ", "?"],
])("initials of %j are %j", (name, expected) => {
  expect(initials(name)).toBe(expected);
});

it("Avatar shows the picture when there is one", () => {
  const { container } = render(<Avatar name="A B" image="http://api.test/channels/c/image?v=1" />);
  expect(container.querySelector("img")?.getAttribute("src")).toBe("http://api.test/channels/c/image?v=1");
  expect(container.textContent).toBe("");
});
