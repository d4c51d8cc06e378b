import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useRef, useState } from "react";
import { createMemoryRouter, Link, RouterProvider } from "react-router";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ConfirmProvider } from "../../lib/ui";
import type { RunningRender } from "../../render-video/RenderPanel";
import { holdsWork, useLeaveGuard, type PageWork } from "./leave-guard";

const question = "You have unsaved changes. Leave the page anyway?";
const invoke = vi.mocked(window.morvaneHost!.invoke);
const closes = () => invoke.mock.calls.filter(([operation]) => operation === "closeWindow");
const askToClose = () => window.dispatchEvent(new Event("morvane-close-request"));
const answer = (button: "OK" | "Cancel") => fireEvent.click(screen.getByRole("button", { name: button }));

describe("holdsWork", () => {
  const render: RunningRender = { cancel: async () => {} };
  it.each([
    [false, null, false],
    [true, null, true],
    [false, render, true],
    [true, render, true],
  ])("unsaved %s, a render %o: held %s", (unsaved, running, held) => {
    expect(holdsWork({ hasUnsavedChanges: () => unsaved, runningRender: () => running })).toBe(held);
  });
});

// A render whose cancel ends when the test lets it, noting the order of what happens.
function heldRender(events: string[]) {
  let finish!: () => void;
  const render = {
    cancel: vi.fn(() => {
      events.push("cancel");
      return new Promise<void>((resolve) => (finish = resolve)).then(() => {
        events.push("upload deleted");
      });
    }),
  };
  return { render, finish: () => finish() };
}

function renderGuarded(running: RunningRender | null) {
  function Page() {
    const work = useRef<PageWork>({ hasUnsavedChanges: () => false, runningRender: () => running });
    const [redraws, setRedraws] = useState(0);
    useLeaveGuard(work);
    return (
      <>
        <button type="button" onClick={() => setRedraws(redraws + 1)}>
          Redraw {redraws}
        </button>
        <Link to="/videos">Videos</Link>
        <Link to="?tab=editor">Editor step</Link>
      </>
    );
  }
  const router = createMemoryRouter(
    [
      { path: "/video", Component: Page },
      { path: "/videos", Component: () => <p>the list</p> },
    ],
    { initialEntries: ["/video"] },
  );
  render(
    <ConfirmProvider>
      <RouterProvider router={router} />
    </ConfirmProvider>,
  );
  return router;
}

beforeEach(() => invoke.mockClear());

it("leaving during a render asks; Cancel keeps the render, OK cancels it and leaves once its upload is gone", async () => {
  const events: string[] = [];
  const { render, finish } = heldRender(events);
  const router = renderGuarded(render);

  fireEvent.click(screen.getByRole("link", { name: "Editor step" }));
  await waitFor(() => expect(router.state.location.search).toBe("?tab=editor"));
  expect(screen.queryByRole("dialog")).toBeNull();

  fireEvent.click(screen.getByRole("link", { name: "Videos" }));
  await screen.findByText(question);
  answer("Cancel");
  await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  expect([router.state.location.pathname, render.cancel.mock.calls.length]).toEqual(["/video", 0]);

  fireEvent.click(screen.getByRole("link", { name: "Videos" }));
  await screen.findByText(question);
  answer("OK");
  await waitFor(() => expect(events).toEqual(["cancel"]));
  // The page may draw again while the render stops; the answer stands.
  fireEvent.click(screen.getByRole("button", { name: "Redraw 0" }));
  await screen.findByRole("button", { name: "Redraw 1" });
  expect([router.state.location.pathname, screen.queryByRole("dialog")]).toEqual(["/video", null]);
  finish();
  await screen.findByText("the list");
  expect(events).toEqual(["cancel", "upload deleted"]);
});

it("closing the window during a render asks once; OK closes it only after the render's upload is gone", async () => {
  const events: string[] = [];
  const { render, finish } = heldRender(events);
  renderGuarded(render);

  askToClose();
  await screen.findByText(question);
  answer("Cancel");
  await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  expect([closes().length, render.cancel.mock.calls.length]).toEqual([0, 0]);

  askToClose();
  askToClose();
  await screen.findByText(question);
  answer("OK");
  await waitFor(() => expect(events).toEqual(["cancel"]));
  expect(closes()).toEqual([]);
  expect(screen.queryByRole("dialog")).toBeNull();
  finish();
  await waitFor(() => expect(closes()).toEqual([["closeWindow", { label: "main" }]]));
});

it("with nothing held a close or a leave goes at once", async () => {
  const router = renderGuarded(null);
  askToClose();
  expect(closes()).toHaveLength(1);
  fireEvent.click(screen.getByRole("link", { name: "Videos" }));
  await screen.findByText("the list");
  expect(router.state.location.pathname).toBe("/videos");
});
