// The backend's error answer: {error, field?, code?}. A body of any other shape reads as an
// answer with none of them, so every caller falls back to its own message.
export interface ErrorAnswer {
  error?: string;
  field?: string;
  code?: string;
}

export function errorAnswer(body: unknown): ErrorAnswer {
  if (body === null || typeof body !== "object" || Array.isArray(body)) return {};
  const { error, field, code } = body as Record<string, unknown>;
  return {
    error: typeof error === "string" && error ? error : undefined,
    field: typeof field === "string" ? field : undefined,
    code: typeof code === "string" ? code : undefined,
  };
}

export async function readErrorAnswer(response: Response): Promise<ErrorAnswer> {
  try {
    return errorAnswer(await response.json());
  } catch {
    return {};
  }
}
