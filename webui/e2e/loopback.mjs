// Loopback stand-ins for the outside services (ElevenLabs, the uv release download): the
// backend is pointed at them, a flow says how they answer and reads what they were asked.
import { createServer } from "node:http";

const notFound = () => ({ status: 404, json: { detail: "not found" } });

// respond({ method, path, headers, body: Buffer }) -> { status = 200, headers, json } or
// { status = 200, headers, body: string | Buffer }; may be async.
export async function startLoopback(name) {
  const fake = {
    name,
    url: "",
    requests: [],
    respond: notFound,
    reset() {
      fake.requests.length = 0;
      fake.respond = notFound;
    },
  };
  const server = createServer(async (incoming, outgoing) => {
    const chunks = [];
    for await (const chunk of incoming) chunks.push(chunk);
    // `at` says when it was asked, against the flow's own steps.
    const request = {
      method: incoming.method,
      path: incoming.url,
      headers: incoming.headers,
      body: Buffer.concat(chunks),
      at: Date.now(),
    };
    fake.requests.push(request);
    let answer;
    try {
      answer = (await fake.respond(request)) ?? notFound();
    } catch (error) {
      answer = { status: 500, body: String(error?.stack ?? error) };
    }
    const isJson = answer.json !== undefined;
    outgoing.writeHead(answer.status ?? 200, {
      ...(isJson ? { "Content-Type": "application/json" } : {}),
      ...answer.headers,
    });
    outgoing.end(isJson ? JSON.stringify(answer.json) : (answer.body ?? ""));
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  fake.url = `http://127.0.0.1:${server.address().port}`;
  fake.close = () =>
    new Promise((resolve) => {
      server.closeAllConnections();
      server.close(() => resolve());
    });
  return fake;
}
