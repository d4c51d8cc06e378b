import { fireEvent, screen } from "@testing-library/react";

// The three ways a user closes the kit's Modal without answering it.
export const closeModal = {
  escape: () => fireEvent.keyDown(document, { key: "Escape" }),
  backdrop: () => fireEvent.click(document.querySelector(".backdrop-blur-\\[32px\\]")!),
  closeButton: () => fireEvent.click(screen.getByRole("button", { name: "Close" })),
};
