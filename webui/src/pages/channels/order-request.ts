import { API } from "../../lib/api";
import { readErrorAnswer } from "../../lib/error-answer";
import { t } from "../../lib/i18n";

// A plain request: a refusal is the order's own message above the cards, never a page of
// the client's. Throws the message to show.
export async function sendChannelOrder(ids: readonly string[]): Promise<void> {
  let response: Response;
  try {
    response = await fetch(API + "/channels/order", {
      method: "PUT",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ ids }),
    });
  } catch {
    throw new Error(t("channels.orderConnectionError"));
  }
  if (!response.ok) throw new Error((await readErrorAnswer(response)).error ?? t("channels.orderSaveFailed"));
}
