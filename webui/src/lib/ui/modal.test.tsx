import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { expect, it, vi } from "vitest";
import { closeModal } from "../../test/modal";
import { Modal } from "./modal";

function Owner({ onClose }: { onClose: () => void }) {
  const [open, setOpen] = useState(true);
  return open ? (
    <Modal
      labelledBy="t"
      onClose={() => {
        onClose();
        setOpen(false);
      }}
    >
      <h2 id="t">Title</h2>
    </Modal>
  ) : null;
}

it.each(Object.entries(closeModal))("%s closes it and the page keeps its own overflow", (_, close) => {
  document.body.style.overflow = "scroll";
  const onClose = vi.fn();
  render(<Owner onClose={onClose} />);
  expect(screen.getByRole("dialog", { name: "Title" })).toBeTruthy();
  expect(document.body.style.overflow).toBe("hidden");
  act(close);
  expect([onClose.mock.calls.length, screen.queryByRole("dialog"), document.body.style.overflow]).toEqual([1, null, "scroll"]);
  fireEvent.keyDown(document, { key: "Escape" });
  expect(onClose.mock.calls.length).toBe(1);
});
