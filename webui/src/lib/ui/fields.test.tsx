import { fireEvent, render, screen } from "@testing-library/react";
import { expect, it } from "vitest";
import { Input, TextArea } from "./fields";

it("a password field switches to plain text and back, keeping its value; the switch is out of the Tab order", () => {
  render(<Input label="Key" type="password" defaultValue="sk-123" error="Invalid key." />);
  const field = screen.getByLabelText("Key") as HTMLInputElement;
  expect([field.type, field.getAttribute("aria-invalid")]).toEqual(["password", "true"]);
  const toggle = screen.getByRole("button", { name: "Show" });
  expect(toggle.tabIndex).toBe(-1);
  fireEvent.change(field, { target: { value: "sk-456" } });
  fireEvent.click(toggle);
  expect(field.type).toBe("text");
  fireEvent.click(screen.getByRole("button", { name: "Hide" }));
  expect([field.type, field.value]).toEqual(["password", "sk-456"]);
  expect(screen.getByText("Invalid key.").id).toBe(field.getAttribute("aria-describedby"));
});

it("a text area is labelled, described by its hint and 8 rows high unless told", () => {
  render(<TextArea label="Script" hint="Up to 10 characters." />);
  const area = screen.getByLabelText("Script") as HTMLTextAreaElement;
  expect([area.getAttribute("rows"), area.getAttribute("aria-describedby"), area.getAttribute("aria-invalid")]).toEqual([
    "8",
    screen.getByText("Up to 10 characters.").id,
    null,
  ]);
});
