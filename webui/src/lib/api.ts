import { redirect } from "react-router";
import { API } from "./api-base";
import { readErrorAnswer } from "./error-answer";
import { t } from "./i18n";
import { encodeMultipart } from "./multipart";

export { API };

export class ApiError extends Error {
  readonly status: number;
  readonly field?: string;
  // Whether the message is the answer's own `error` text rather than the client's fallback.
  readonly fromAnswer: boolean;

  constructor(status: number, message: string, field?: string, fromAnswer = false) {
    super(message);
    this.name = "ApiError";
    this.status = status;
    this.field = field;
    this.fromAnswer = fromAnswer;
  }
}

export interface ApiOptions extends RequestInit {
  // The loader's or action's request: a superseded navigation cancels the call.
  request?: Request;
}

export interface ActionError {
  error: string;
  field?: string;
}

export function toActionError(error: unknown): ActionError {
  if (error instanceof ApiError) return { error: error.message, field: error.field };
  throw error;
}

export async function cloneFormData(form: FormData): Promise<FormData> {
  const copy = new FormData();
  for (const [name, value] of form.entries()) {
    if (typeof value === "string") {
      copy.append(name, value);
    } else {
      const bytes = await value.arrayBuffer();
      copy.append(name, new File([bytes], value.name, { type: value.type, lastModified: value.lastModified }));
    }
  }
  return copy;
}

// Turns every body into something the host's web view can send: forms become our own
// multipart bytes, blobs become their bytes.
async function prepareBody(init: RequestInit): Promise<RequestInit> {
  const { body } = init;
  if (body instanceof FormData) {
    const encoded = await encodeMultipart(body);
    const headers = new Headers(init.headers);
    headers.set("Content-Type", encoded.contentType);
    return { ...init, headers, body: encoded.body };
  }
  if (body instanceof Blob) {
    const headers = new Headers(init.headers);
    if (body.type && !headers.has("Content-Type")) headers.set("Content-Type", body.type);
    return { ...init, headers, body: new Uint8Array(await body.arrayBuffer()) };
  }
  return init;
}

async function call<T>(url: string, options: ApiOptions, pageLevel: boolean): Promise<T> {
  const { request, ...rest } = options;
  const init = await prepareBody(rest);
  const response = await fetch(url, { ...init, signal: request?.signal ?? init.signal });
  const isRead = !init.method || init.method.toUpperCase() === "GET";
  if (!response.ok) {
    const answer = await readErrorAnswer(response);
    if (pageLevel && response.status === 503 && answer.code === "storage" && isRead) {
      throw redirect("/settings?missing=1");
    }
    if (pageLevel && response.status === 404 && isRead) {
      throw new Response("Not found", { status: 404, statusText: "Not Found" });
    }
    throw new ApiError(response.status, answer.error ?? t("common.appError"), answer.field, answer.error !== undefined);
  }
  if (response.status === 204) return undefined as T;
  return (await response.json()) as T;
}

export function api<T = unknown>(url: string, options: ApiOptions = {}): Promise<T> {
  return call<T>(url, options, true);
}

// For callers that show every failure themselves: no answer leads to the settings or not-found page.
export function plainApi<T = unknown>(url: string, options: ApiOptions = {}): Promise<T> {
  return call<T>(url, options, false);
}
