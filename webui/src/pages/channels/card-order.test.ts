import { afterEach, describe, expect, it, vi } from "vitest";
import { jsonAnswer, stubFetch } from "../../test/fetch-stub";
import { moveCard } from "./card-order";
import { sendChannelOrder } from "./order-request";
import { OrderSaver } from "./order-saver";

const cards = (ids: string) => [...ids].map((id) => ({ id }));
const ids = (list: readonly { id: string }[]) => list.map((card) => card.id).join("");

describe("moveCard", () => {
  it.each([
    ["forward: the dragged card takes the hovered place", "abcd", "a", "c", "bcad"],
    ["backward", "abcd", "d", "b", "adbc"],
    ["to the end", "abcd", "b", "d", "acdb"],
    ["over itself: nothing changes", "abcd", "b", "b", "abcd"],
    ["an unknown card: nothing changes", "abcd", "x", "b", "abcd"],
  ])("%s", (_, list, dragged, over, expected) => {
    expect(ids(moveCard(cards(list), dragged, over))).toBe(expected);
  });
});

// A send whose answers the test gives one by one.
function manualSend() {
  const calls: { ids: string; settle: (error?: Error) => void }[] = [];
  const send = vi.fn(
    (order: readonly string[]) =>
      new Promise<void>((resolve, reject) => {
        calls.push({ ids: order.join(""), settle: (error) => (error ? reject(error) : resolve()) });
      }),
  );
  return { send, calls };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("OrderSaver", () => {
  it("compares with the last stored order, so dragging back after a save sends again", async () => {
    const { send, calls } = manualSend();
    const stored = vi.fn();
    const saver = new OrderSaver([..."abc"], send, { stored, failed: vi.fn() });
    expect(saver.save([..."abc"])).toBe(false);
    expect(saver.save([..."bac"])).toBe(true);
    calls[0].settle();
    await flush();
    expect(saver.save([..."abc"])).toBe(true);
    expect(calls.map((call) => call.ids)).toEqual(["bac", "abc"]);
    calls[1].settle();
    await flush();
    expect(stored.mock.calls.map(([order]) => order.join(""))).toEqual(["bac", "abc"]);
  });

  it("sends one at a time, only the newest waiting order next", async () => {
    const { send, calls } = manualSend();
    const stored = vi.fn();
    const saver = new OrderSaver([..."abc"], send, { stored, failed: vi.fn() });
    saver.save([..."bac"]);
    saver.save([..."bca"]);
    saver.save([..."cba"]);
    // Equal to the waiting one, not to the stored one: nothing more.
    expect(saver.save([..."cba"])).toBe(false);
    expect(calls.length).toBe(1);
    calls[0].settle();
    await flush();
    expect(calls.map((call) => call.ids)).toEqual(["bac", "cba"]);
    expect(saver.stored.join("")).toBe("bac");
    calls[1].settle();
    await flush();
    expect(saver.stored.join("")).toBe("cba");
  });

  it("a failure rolls back to the last stored order and drops the waiting save", async () => {
    const { send, calls } = manualSend();
    const failed = vi.fn();
    const saver = new OrderSaver([..."abc"], send, { stored: vi.fn(), failed });
    saver.save([..."bac"]);
    calls[0].settle();
    await flush();
    saver.save([..."cab"]);
    saver.save([..."acb"]);
    calls[1].settle(new Error("Could not save the order."));
    await flush();
    expect(failed).toHaveBeenCalledWith([..."bac"], "Could not save the order.");
    expect(calls.length).toBe(2);
    expect(saver.save([..."bac"])).toBe(false);
  });
});

describe("sendChannelOrder", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it("puts every id as JSON", async () => {
    const { seen } = stubFetch(jsonAnswer(204));
    await sendChannelOrder(["b", "a"]);
    expect([seen[0].method, seen[0].url, seen[0].body]).toEqual(["PUT", "http://api.test/channels/order", '{"ids":["b","a"]}']);
    expect(seen[0].headers.get("Content-Type")).toBe("application/json");
  });

  it.each([
    ["the backend's message", jsonAnswer(400, { error: "Unknown channel." }), "Unknown channel."],
    ["the order's own fallback, not the client's 404 page", jsonAnswer(404), "Could not save the order."],
    ["the connection message when nothing answers", undefined, "Lost connection to the application — the order was not saved."],
  ])("a failure throws %s", async (_, answer, message) => {
    if (answer) stubFetch(answer);
    else stubFetch();
    await expect(sendChannelOrder(["a"])).rejects.toThrow(message);
  });
});
