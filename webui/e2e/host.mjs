// The window host's object as the page sees it ({ label, apiBase, invoke }), answered here in
// the harness: a flow sets what the dialogs answer and reads every call the page made.
const GRANTED = new Set(["chooseFolder", "chooseSavePath", "openAddress", "closeWindow"]);

export async function installHost(context, apiBase) {
  const host = {
    calls: [],
    answers: {},
    // What chooseFolder or chooseSavePath gives from now on: a full path, or null (cancelled).
    answer(operation, value) {
      host.answers[operation] = value;
    },
    reset() {
      host.calls.length = 0;
      host.answers = {};
    },
  };
  await context.exposeBinding("__morvaneHostInvoke", (_source, operation, args) => {
    host.calls.push({ operation, args });
    // Like the real host: an operation it does not grant rejects the page's promise.
    if (!GRANTED.has(operation)) throw new Error(`operation not granted: ${operation}`);
    return host.answers[operation] ?? null;
  });
  await context.addInitScript((apiBase) => {
    window.morvaneHost = {
      label: "main",
      apiBase,
      // No hardware encoders here, as on a machine without a GPU.
      hardwareEncoders: [],
      invoke: (operation, args) => window.__morvaneHostInvoke(operation, args),
    };
  }, apiBase);
  return host;
}
