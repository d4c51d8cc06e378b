import { fireEvent, render, screen } from "@testing-library/react";
import { expect, it, vi } from "vitest";
import { Button } from "./buttons";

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
