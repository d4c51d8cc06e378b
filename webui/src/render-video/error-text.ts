import { readErrorAnswer } from "../lib/error-answer";
import { t } from "../lib/i18n";

// The backend's own message when its answer carries one, else ours with the status.
export async function errorText(response: Response, fallbackKey: string): Promise<string> {
  const { error } = await readErrorAnswer(response);
  return error ?? `${t(fallbackKey)} (${response.status}).`;
}
