import { render, screen, waitFor } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { expect, it, vi } from "vitest";
import type { Channel } from "../../lib/channels";
import { ChannelsPage } from "./ChannelsPage";

const sent = vi.hoisted(() => vi.fn<(ids: readonly string[]) => Promise<void>>(() => Promise.resolve()));
vi.mock("./order-request", () => ({ sendChannelOrder: sent }));

const channel = (id: string, order: number): Channel => ({
  id,
  name: `Channel ${id}`,
  createdAt: "2026-01-01T00:00:00.000Z",
  updatedAt: "2026-01-01T00:00:00.000Z",
  order,
  visible: true,
  imageUrl: null,
});

const pointer = (type: string, x: number) =>
  new PointerEvent(type, { bubbles: true, button: 0, isPrimary: true, pointerId: 1, clientX: x, clientY: 0 });

it("a release right after the last move saves the order the cards show, before React has drawn the move", async () => {
  const router = createMemoryRouter(
    [
      {
        path: "/channels",
        Component: ChannelsPage,
        HydrateFallback: () => null,
        loader: () => ({ channels: [channel("a", 1), channel("b", 2), channel("c", 3)], q: "" }),
      },
    ],
    { initialEntries: ["/channels"] },
  );
  render(<RouterProvider router={router} />);
  await screen.findByText("Channel c");
  const card = (id: string) => document.querySelector<HTMLElement>(`[data-channel-id="${id}"]`)!;
  vi.spyOn(document, "elementFromPoint").mockReturnValue(card("c"));

  // One task, as a fast drag on a busy machine gives them: a pointer move's update waits for a
  // later task, the release does not.
  card("a").dispatchEvent(pointer("pointerdown", 0));
  window.dispatchEvent(pointer("pointermove", 40));
  window.dispatchEvent(pointer("pointerup", 40));

  await waitFor(() => expect(sent).toHaveBeenCalledWith(["b", "c", "a"]));
  await waitFor(() =>
    expect([...document.querySelectorAll<HTMLElement>("[data-channel-id]")].map((li) => li.dataset.channelId)).toEqual(["b", "c", "a"]),
  );
});
