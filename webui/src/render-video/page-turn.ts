// Hands the page's thread back to the page while a render runs, so that clicks, keys and painting
// are served. A message to oneself queues a task without the clamping that nested timers get.
export function givePageATurn(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

// A turn costs the render a few milliseconds each, so the page gets one once `budgetMs` have
// passed since its last, at whichever stage of a frame that falls: a quiet machine draws a few
// frames between turns, a loaded one, whose stages each stretch past the budget, gets one between
// every stage.
export function pageTurns(budgetMs: number, now: () => number = () => performance.now(), turn = givePageATurn) {
  let last = now();
  return async () => {
    if (now() - last < budgetMs) return;
    await turn();
    last = now();
  };
}
