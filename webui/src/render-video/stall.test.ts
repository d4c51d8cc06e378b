import { afterEach, expect, it, vi } from "vitest";
import { bounded, StallError } from "./stall";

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
