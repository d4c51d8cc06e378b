// Work the editor does beside the user's: a bounded number of jobs at a time, each in tasks
// short enough that the page keeps drawing and answering between them, and none before the frame
// that shows what asked for it.
export function backgroundQueue(limit: number) {
  let running = 0;
  const waiting: (() => void)[] = [];
  return async function queued<T>(job: () => Promise<T>): Promise<T> {
    await afterPaint();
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
