import { expect, it, vi } from "vitest";
import { backgroundQueue, holdBackground } from "./background";

// The queue starts its jobs after a frame, late on a busy machine.
const patience = { timeout: 10_000 };

it("runs a bounded number of jobs at a time, the rest in the order they came", async () => {
  const queued = backgroundQueue(2);
  const started: number[] = [];
  const ends: (() => void)[] = [];
  const job = (n: number) => () => new Promise<number>((end) => {
    started.push(n);
    ends[n] = () => end(n);
  });
  const results = [0, 1, 2, 3].map((n) => queued(job(n)));
  await vi.waitFor(() => expect(started).toEqual([0, 1]), patience);
  ends[1]();
  await expect(results[1]).resolves.toBe(1);
  await vi.waitFor(() => expect(started).toEqual([0, 1, 2]), patience);
  ends[0]();
  ends[2]();
  await Promise.all([results[0], results[2]]);
  await vi.waitFor(() => expect(started).toEqual([0, 1, 2, 3]), patience);
  ends[3]();
  await expect(results[3]).resolves.toBe(3);
});

it("a failed job frees its place", async () => {
  const queued = backgroundQueue(1);
  const failed = queued(() => Promise.reject(new Error("no")));
  const next = queued(async () => "next");
  await expect(failed).rejects.toThrow("no");
  await expect(next).resolves.toBe("next");
});

it("holds every queued job while held, and starts them once released", async () => {
  const queued = backgroundQueue(2);
  const release = holdBackground();
  const started: string[] = [];
  const jobs = ["a", "b"].map((name) => queued(async () => void started.push(name)));
  await new Promise((done) => setTimeout(done, 100));
  expect(started).toEqual([]);
  release();
  await Promise.all(jobs);
  expect(started).toEqual(["a", "b"]);
});

it("while held, a queue that goes on slowly still runs its jobs, and one that goes on runs them", async () => {
  const release = holdBackground();
  try {
    await expect(backgroundQueue(1, "slow")(async () => "slow")).resolves.toBe("slow");
    await expect(backgroundQueue(1, "go")(async () => "go")).resolves.toBe("go");
  } finally {
    release();
  }
});
