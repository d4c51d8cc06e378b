// Work the editor does beside the user's: a bounded number of jobs at a time, each in tasks
// short enough that the page keeps drawing and answering between them, and none before the frame
// that shows what asked for it. While the clock plays, a queue's jobs wait until it stops, go on
// (the sound it plays needs them) or go on slowly (what comes into view while it plays).
export type WhilePlaying = "wait" | "go" | "slow";

export function backgroundQueue(limit: number, whilePlaying: WhilePlaying = "wait") {
  let running = 0;
  const waiting: (() => void)[] = [];
  const turn = { wait: backgroundTurn, go: afterPaint, slow: slowTurn }[whilePlaying];
  return async function queued<T>(job: () => Promise<T>): Promise<T> {
    await turn();
    if (running >= limit) await new Promise<void>((start) => waiting.push(start));
    running += 1;
    try {
      return await job();
    } finally {
      running -= 1;
      waiting.shift()?.();
    }
  };
}

// Gives the page a turn: a message is a task of its own, so input and drawing come first.
export function yieldToPage(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });
}

// Once the next frame has been drawn.
export function afterPaint(): Promise<void> {
  if (typeof requestAnimationFrame === "undefined") return Promise.resolve();
  return new Promise((resolve) => requestAnimationFrame(() => void yieldToPage().then(resolve)));
}

// Lets a loop give the page a turn once it has worked `sliceMs` since the last one.
export function timeSlicer(sliceMs = 8) {
  let since = performance.now();
  return async () => {
    if (performance.now() - since < sliceMs) return;
    await yieldToPage();
    since = performance.now();
  };
}

// Background work stands still while something holds it (the clock playing): the page's frames
// come first then.
let holds = 0;
let released: (() => void)[] = [];

export function holdBackground(): () => void {
  holds += 1;
  let done = false;
  return () => {
    if (done) return;
    done = true;
    holds -= 1;
    if (holds > 0) return;
    const waiting = released;
    released = [];
    for (const resume of waiting) resume();
  };
}

// While held, a job that goes on slowly starts no sooner than this after a frame.
const slowGapMs = 400;

async function slowTurn(): Promise<void> {
  await afterPaint();
  if (holds > 0) await new Promise((done) => setTimeout(done, slowGapMs));
}

// Once a frame has been drawn and nothing holds background work.
export async function backgroundTurn(): Promise<void> {
  await afterPaint();
  while (holds > 0) {
    await new Promise<void>((resume) => released.push(resume));
    await afterPaint();
  }
}
