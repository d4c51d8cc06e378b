import { act, fireEvent, render, screen } from "@testing-library/react";
import { expect, it, vi } from "vitest";
import { closeModal } from "../../test/modal";
import { ConfirmProvider, useConfirm, type Confirm } from "./confirm";

function renderConfirm() {
  let confirm: Confirm | undefined;
  function Asker() {
    confirm = useConfirm();
    return null;
  }
  render(
    <ConfirmProvider>
      <Asker />
    </ConfirmProvider>,
  );
  return (message: string) => {
    let answer!: Promise<boolean>;
    act(() => {
      answer = confirm!(message);
    });
    return answer;
  };
}

const press = (name: string) => () => fireEvent.click(screen.getByRole("button", { name }));

it.each([
  ["OK", press("OK"), true],
  ["Cancel", press("Cancel"), false],
  ["Escape", closeModal.escape, false],
  ["a click on the backdrop", closeModal.backdrop, false],
  ["the close button", closeModal.closeButton, false],
])("%s answers %s and takes the question away", async (_, answer, expected) => {
  const ask = renderConfirm();
  const ok = ask("Delete “a.wav”?");
  const dialog = screen.getByRole("dialog", { name: "Delete “a.wav”?" });
  expect(document.activeElement).toBe(screen.getByRole("button", { name: "OK" }));
  act(answer);
  expect(await ok).toBe(expected);
  expect(dialog.isConnected).toBe(false);
});

it("questions asked together are shown one after another, each with its own answer", async () => {
  const ask = renderConfirm();
  const first = ask("First?");
  const second = ask("Second?");
  expect(screen.getAllByRole("dialog").map((d) => d.textContent)).toEqual([expect.stringContaining("First?")]);
  act(press("OK"));
  expect(await first).toBe(true);
  screen.getByRole("dialog", { name: "Second?" });
  act(closeModal.escape);
  expect(await second).toBe(false);
  expect(screen.queryByRole("dialog")).toBeNull();
});

it("cannot be used outside its provider", () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  function Lost() {
    useConfirm();
    return null;
  }
  expect(() => render(<Lost />)).toThrow("useConfirm must be used inside ConfirmProvider");
  vi.restoreAllMocks();
});
