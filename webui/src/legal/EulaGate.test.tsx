import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { jsonAnswer, stubFetch, type SeenRequest } from "../test/fetch-stub";

const API = "http://api.test";
const TEXT = { en: "1. GENERAL TERMS\nEnglish text.", uk: "1. ЗАГАЛЬНІ ПОЛОЖЕННЯ\nУкраїнський текст." };

// The gate asks for the settings once per page load, so every test loads its modules afresh.
async function renderGate(settings: Response, handle: (request: SeenRequest) => Response | undefined = () => undefined) {
  localStorage.clear();
  vi.resetModules();
  let language: "en" | "uk" = "en";
  const { seen } = stubFetch((request) => {
    if (request.url === `${API}/settings`) return settings.clone();
    if (request.url === `${API}/settings/language`) {
      // The backend takes the new language a moment later.
      return new Promise<Response>((resolve) =>
        setTimeout(() => {
          language = JSON.parse(String(request.body)).language;
          resolve(new Response(null, { status: 204 }));
        }, 20),
      );
    }
    if (request.url === `${API}/legal/eula`) return jsonAnswer(200, { text: TEXT[language], version: "v1" });
    return handle(request) ?? jsonAnswer(500, {});
  });
  const { EulaGate } = await import("./EulaGate");
  const i18n = await import("../lib/i18n");
  render(<EulaGate />);
  return { seen, i18n };
}

const unaccepted = jsonAnswer(200, { eulaAccepted: false, eulaVersion: "2026-10-20.2" });

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("EulaGate", () => {
  it("an accepted agreement shows nothing and loads no text", async () => {
    const { seen } = await renderGate(jsonAnswer(200, { eulaAccepted: true, eulaVersion: "2026-10-20.2" }));
    await waitFor(() => expect(seen.length).toBe(1));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect([screen.queryByRole("dialog"), seen.map((r) => r.url)]).toEqual([null, [`${API}/settings`]]);
  });

  it("unreadable settings show no gate", async () => {
    await renderGate(jsonAnswer(500, { error: "x" }));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("a failed acceptance keeps the gate with the general message, and a retry succeeds", async () => {
    let refuse = true;
    const { seen } = await renderGate(unaccepted, (request) =>
      request.url === `${API}/settings/eula` ? (refuse ? jsonAnswer(400, { error: "Stale version." }) : new Response(null, { status: 204 })) : undefined,
    );
    const dialog = await screen.findByRole("dialog", { name: "License agreement" });
    within(dialog).getByText(/Version of 2026-10-20\.2/);
    await within(dialog).findByText("English text.");
    const accept = within(dialog).getByRole("button", { name: "Accept" }) as HTMLButtonElement;
    expect(accept.disabled).toBe(true);
    fireEvent.click(within(dialog).getByRole("checkbox", { name: "I have read the agreement and accept its terms" }));
    fireEvent.click(accept);

    const alert = await within(dialog).findByRole("alert");
    expect(alert.textContent).toBe("Application error. Please try again.");
    const order = [dialog.querySelector(".custom-scrollbar"), alert, within(dialog).getByRole("checkbox")];
    expect(order.every((node, i) => i === 0 || order[i - 1]!.compareDocumentPosition(node!) & Node.DOCUMENT_POSITION_FOLLOWING)).toBe(true);
    expect([accept.disabled, (within(dialog).getByRole("checkbox") as HTMLInputElement).checked]).toEqual([false, true]);

    refuse = false;
    fireEvent.click(accept);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    const puts = seen.filter((r) => r.url === `${API}/settings/eula`);
    expect(puts.map((r) => [r.method, r.headers.get("Content-Type"), r.body])).toEqual([
      ["PUT", "application/json", JSON.stringify({ version: "2026-10-20.2" })],
      ["PUT", "application/json", JSON.stringify({ version: "2026-10-20.2" })],
    ]);
  });

  it("a language change reloads the agreement in the new language", async () => {
    const { i18n } = await renderGate(unaccepted);
    await screen.findByText("English text.");
    act(() => i18n.setLanguage("uk"));
    await screen.findByText("Український текст.");
    expect(screen.getByRole("dialog", { name: "Ліцензійна угода" })).toBeTruthy();
  });

  it("an agreement that cannot be loaded says so; the box and buttons still work", async () => {
    const { i18n } = await renderGate(unaccepted);
    await screen.findByText("English text.");
    vi.stubGlobal("fetch", vi.fn(() => Promise.reject(new TypeError("Failed to fetch"))));
    act(() => i18n.setLanguage("uk"));
    await screen.findByText("Не вдалося завантажити текст угоди.");
    fireEvent.click(screen.getByRole("checkbox"));
    expect((screen.getByRole("button", { name: "Прийняти" }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("Quit asks the host to close the main window", async () => {
    await renderGate(unaccepted);
    const invoke = vi.mocked(window.morvaneHost!.invoke);
    invoke.mockClear();
    fireEvent.click(await screen.findByRole("button", { name: "Quit" }));
    expect(invoke.mock.calls).toEqual([["closeWindow", { label: "main" }]]);
    expect(screen.getByRole("dialog")).toBeTruthy();
  });
});
