import { render, screen } from "@testing-library/react";
import { expect, it } from "vitest";
import { Alert } from "./messages";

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
