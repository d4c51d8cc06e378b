import type { KeyboardEvent } from "react";

// Enter in a one-line field sends the form around it; a field that shares a page's one form
// must not send it.
export function ignoreEnter(event: KeyboardEvent<HTMLElement>): void {
  if (event.key === "Enter") event.preventDefault();
}

// The same for every one-line field of a form at once: Enter still breaks lines in a text area
// and presses a focused button.
export function ignoreEnterInFields(event: KeyboardEvent<HTMLElement>): void {
  if (event.target instanceof HTMLInputElement) ignoreEnter(event);
}
