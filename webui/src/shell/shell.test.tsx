import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { createMemoryRouter, RouterProvider, type RouteObject } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api, API } from "../lib/api";
import { ThemeProvider } from "../lib/theme";
import { useConfirm } from "../lib/ui";
import { jsonAnswer, stubFetch, type SeenRequest } from "../test/fetch-stub";
import { appFrame } from "../router";

function AskingPage() {
  const confirm = useConfirm();
  const [answer, setAnswer] = useState("");
  return (
    <button type="button" onClick={async () => setAnswer(String(await confirm("Delete “a.wav”?")))}>
      {answer || "ask"}
    </button>
  );
}

// The app's frame with one page that reads a record, as later pages will.
function appRoutes(): RouteObject[] {
  return appFrame([
    { path: "channels", Component: () => <p>channel list</p> },
    { path: "settings", Component: () => <p>settings page</p> },
    { path: "ask", Component: AskingPage },
    {
      path: "records/:id",
      loader: ({ request, params }) => api(`${API}/records/${params.id}`, { request }),
      Component: () => <p>record</p>,
    },
  ]);
}

function renderApp(at: string) {
  const router = createMemoryRouter(appRoutes(), { initialEntries: [at] });
  render(
    <ThemeProvider>
      <RouterProvider router={router} />
    </ThemeProvider>,
  );
  return router;
}

// Settings say the agreement is accepted, so no gate covers the frame.
function backend(records: (request: SeenRequest) => Response = () => jsonAnswer(200, {})) {
  return stubFetch((request) =>
    request.url === `${API}/settings` ? jsonAnswer(200, { eulaAccepted: true, eulaVersion: "v" }) : records(request),
  );
}

beforeEach(() => {
  localStorage.clear();
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("navigation", () => {
  it.each([
    ["/", ["Home"]],
    ["/channels", ["Channels"]],
    ["/settings", ["Settings"]],
  ])("on %s only %j is active", async (at, active) => {
    backend();
    renderApp(at);
    const nav = await screen.findByRole("navigation", { name: "Main menu" });
    const current = within(nav)
      .getAllByRole("link")
      .filter((link) => link.classList.contains("menu-item-active"))
      .map((link) => link.textContent);
    expect(current).toEqual(active);
  });

  it("the narrow menu opens on its button and closes on a change of path", async () => {
    backend();
    renderApp("/");
    fireEvent.click(await screen.findByRole("button", { name: "Menu" }));
    const menu = document.getElementById("mobile-menu")!;
    expect(screen.getByRole("button", { name: "Close menu" }).getAttribute("aria-expanded")).toBe("true");
    fireEvent.click(within(menu).getByRole("link", { name: "Channels" }));
    await screen.findByText("channel list");
    expect(document.getElementById("mobile-menu")).toBeNull();
  });

  it("the language menu closes on Escape and on a press outside, and switches the language", async () => {
    backend();
    renderApp("/");
    const open = async () => fireEvent.click(await screen.findByRole("button", { name: /^Language: / }));
    await open();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("listbox")).toBeNull();
    await open();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("listbox")).toBeNull();
    await open();
    const list = screen.getByRole("listbox", { name: "Language" });
    expect(within(list).getByRole("option", { selected: true }).textContent).toBe("English");
    act(() => fireEvent.click(within(list).getByRole("option", { name: "Українська" })));
    expect(screen.getByRole("button", { name: "Мова: Українська" })).toBeTruthy();
    expect(screen.queryByRole("listbox")).toBeNull();
    act(() => {
      fireEvent.click(screen.getByRole("button", { name: "Мова: Українська" }));
    });
    act(() => fireEvent.click(screen.getByRole("option", { name: "English" })));
  });
});

describe("errors from a page's data", () => {
  it.each([
    ["a missing record shows the 404 page inside the layout", jsonAnswer(404, { error: "Not here." }), "Page not found", false],
    ["any other failure shows the error page", jsonAnswer(500, { error: "Boom." }), "Something went wrong", true],
  ])("%s", async (_, answer, heading, logsTheFailure) => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    backend(() => answer);
    renderApp("/records/r1");
    await screen.findByRole("heading", { name: heading });
    expect(screen.getByRole("link", { name: "Morvane — home" })).toBeTruthy();
    // The error page's failure is logged after its heading is drawn, late on a busy machine.
    await vi.waitFor(() => expect(logged.mock.calls.some(([e]) => e instanceof Error && e.message === "Boom.")).toBe(logsTheFailure));
  });

  it("a read refused for storage takes the user to the settings page", async () => {
    backend(() => jsonAnswer(503, { error: "No folder.", code: "storage" }));
    const router = renderApp("/records/r1");
    await screen.findByText("settings page");
    expect(router.state.location.pathname + router.state.location.search).toBe("/settings?missing=1");
  });
});

describe("questions", () => {
  it("a page inside the layout asks through the kit's confirm", async () => {
    backend();
    renderApp("/ask");
    fireEvent.click(await screen.findByRole("button", { name: "ask" }));
    fireEvent.click(within(screen.getByRole("dialog", { name: "Delete “a.wav”?" })).getByRole("button", { name: "OK" }));
    await screen.findByRole("button", { name: "true" });
  });
});
