import { afterEach, expect, it, vi } from "vitest";
import { bounded, EncoderSilence, StallError } from "./stall";

afterEach(() => vi.useRealTimers());

it("ends a wait that outlasts its bound with the failure text naming the stage", async () => {
  vi.useFakeTimers();
  const never = new Promise<void>(() => {});
  const cases = [
    bounded(never, 100, () => ({ kind: "file", name: "00-04.png" })),
    bounded(never, 100, () => ({ kind: "encoder", label: "cpu" })),
    bounded(never, 100, () => ({ kind: "upload", messageKey: "editor.render.writeFailed" })),
  ].map((wait) => wait.catch((error: unknown) => error));
  await vi.advanceTimersByTimeAsync(99);
  const early = await Promise.race([cases[0], Promise.resolve("waiting")]);
  expect(early).toBe("waiting");
  await vi.advanceTimersByTimeAsync(1);
  const errors = await Promise.all(cases);
  expect(errors.every((error) => error instanceof StallError)).toBe(true);
  expect(errors.map((error) => (error as Error).message)).toEqual([
    "Rendering failed. (“00-04.png”)",
    "Rendering failed. (encoded by the CPU)",
    "Rendering failed. (Could not write the file)",
  ]);
});

it("passes on the outcome of a wait within its bound", async () => {
  await expect(bounded(Promise.resolve(7), 100, () => ({ kind: "file", name: "x" }))).resolves.toBe(7);
  await expect(bounded(Promise.reject(new Error("broken")), 100, () => ({ kind: "file", name: "x" }))).rejects.toThrow(
    "broken",
  );
});

it("counts an encoder's wait as silence only while none of its output's writes is in flight", async () => {
  vi.useFakeTimers();
  const silence = new EncoderSilence(() => Date.now());
  const stage = () => ({ kind: "encoder" as const, label: "cpu" as const });
  const watched = (promise: Promise<unknown>) => {
    const seen = { state: "waiting" };
    promise.catch((error: unknown) => (seen.state = error instanceof StallError ? "stalled" : String(error)));
    return seen;
  };

  let answer = () => {};
  const write = silence.writing(() => new Promise<void>((resolve) => (answer = resolve)));
  const wait = watched(silence.bounded(new Promise<void>(() => {}), 100, stage));
  // A write far longer than the encoder's bound, as a slow PUT under load.
  await vi.advanceTimersByTimeAsync(450);
  expect(wait.state).toBe("waiting");
  answer();
  await write;
  await vi.advanceTimersByTimeAsync(99);
  expect(wait.state).toBe("waiting");
  await vi.advanceTimersByTimeAsync(1);
  expect(wait.state).toBe("stalled");

  // With no write at all, the bound is the plain one.
  const silent = watched(silence.bounded(new Promise<void>(() => {}), 100, stage));
  await vi.advanceTimersByTimeAsync(100);
  expect(silent.state).toBe("stalled");
});
