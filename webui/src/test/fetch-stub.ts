import { vi } from "vitest";

export interface SeenRequest {
  url: string;
  method: string;
  headers: Headers;
  body: BodyInit | null | undefined;
}

type Answer = Response | ((request: SeenRequest) => Response | Promise<Response>);

export function jsonAnswer(status: number, value?: unknown): Response {
  return new Response(value === undefined ? null : JSON.stringify(value), {
    status,
    headers: { "Content-Type": "application/json" },
  });
}

// Replaces fetch with a stub that answers in turn from `answers` and records what was sent.
export function stubFetch(...answers: Answer[]) {
  const seen: SeenRequest[] = [];
  const fetchStub = vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const request: SeenRequest = {
      url: String(input),
      method: init.method ?? "GET",
      headers: new Headers(init.headers),
      body: init.body,
    };
    seen.push(request);
    const answer = answers.length > 1 ? answers.shift()! : answers[0];
    if (!answer) throw new TypeError("Failed to fetch");
    return typeof answer === "function" ? answer(request) : answer.clone();
  });
  vi.stubGlobal("fetch", fetchStub);
  return { seen, fetchStub };
}
