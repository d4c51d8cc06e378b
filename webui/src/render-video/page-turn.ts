// Hands the page's thread back to the page between frames, so that clicks, keys and painting are
// served while a render runs. A message to oneself queues a task without the clamping that nested
// timers get.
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
