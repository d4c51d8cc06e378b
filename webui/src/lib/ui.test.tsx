import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { Alert, Avatar, Button, Input, cx, initials } from "./ui";

describe("kit", () => {
  it("cx joins only the values that are not empty", () => {
    expect(cx("a", "", false, null, undefined, 0, "b")).toBe("a b");
  });

  it("Alert draws nothing without content, and takes its role from the tone", () => {
    const { container } = render(
      <>
        <Alert>{""}</Alert>
        <Alert>{null}</Alert>
        <Alert tone="success">{[false, undefined]}</Alert>
      </>,
    );
    expect(container.innerHTML).toBe("");
    render(
      <>
        <Alert>Broken</Alert>
        <Alert tone="info">Note</Alert>
      </>,
    );
    expect([screen.getByRole("alert").textContent, screen.getByRole("status").textContent]).toEqual(["Broken", "Note"]);
  });

  it("a pending Button cannot be clicked even when not disabled", () => {
    const onClick = vi.fn();
    render(
      <Button pending disabled={false} onClick={onClick}>
        Save
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Save" });
    fireEvent.click(button);
    expect([(button as HTMLButtonElement).disabled, onClick.mock.calls.length]).toEqual([true, 0]);
    expect(button.getAttribute("type")).toBeNull();
  });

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
});
