// Hands the page's thread back to the page between frames, so that clicks, keys and painting are
// served while a render runs. A message to the window itself queues a task without the clamping
// that nested timers get, and stays in the web process: a MessageChannel's message goes through
// this web view's network process and back (0.5 ms a turn on an idle page, 2.4 ms in a render).
const token = `page-turn-${Math.random()}`;
const waiting: (() => void)[] = [];
let listening = false;

function taken(event: MessageEvent) {
  if (event.source !== window || event.data !== token) return;
  event.stopImmediatePropagation();
  waiting.shift()?.();
}

export function givePageATurn(): Promise<void> {
  if (!listening) {
    addEventListener("message", taken, true);
    listening = true;
  }
  return new Promise((resolve) => {
    waiting.push(resolve);
    postMessage(token, "*");
  });
}
