import { act, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import entryPage from "../../index.html?raw";
import { ThemeProvider, useTheme } from "./theme";

const earlyScript = /<script>([\s\S]*?)<\/script>/.exec(entryPage)![1];

function runEarlyScript({ stored, lang, systemDark, storageFails = false }: { stored?: string; lang?: string; systemDark: boolean; storageFails?: boolean }) {
  localStorage.clear();
  if (stored !== undefined) localStorage.setItem("theme", stored);
  if (lang !== undefined) localStorage.setItem("lang", lang);
  document.documentElement.className = "";
  document.documentElement.lang = "en";
  vi.stubGlobal("matchMedia", (query: string) => ({ matches: systemDark && query === "(prefers-color-scheme: dark)" }));
  if (storageFails) {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
  }
  new Function(earlyScript)();
  vi.restoreAllMocks();
  return document.documentElement;
}

afterEach(() => {
  vi.unstubAllGlobals();
  document.documentElement.className = "";
});

describe("the entry page's early script", () => {
  it.each([
    ["nothing stored follows a dark system", {}, true, true],
    ["nothing stored follows a light system", {}, false, false],
    ["a stored light wins over a dark system", { stored: "light" }, true, false],
    ["a stored dark wins over a light system", { stored: "dark" }, false, true],
    ["any other stored value is light", { stored: "Dark" }, true, false],
    ["unreadable storage follows the system", { storageFails: true }, true, true],
  ])("%s", (_, options, systemDark, dark) => {
    expect(runEarlyScript({ ...options, systemDark }).classList.contains("dark")).toBe(dark);
  });

  it.each([
    ["uk", "uk"],
    ["en", "en"],
    ["de", "en"],
  ])("a stored language %s marks the page %s", (lang, expected) => {
    expect(runEarlyScript({ lang, systemDark: false }).lang).toBe(expected);
  });
});

function Toggle() {
  const { theme, toggleTheme } = useTheme();
  return <button onClick={toggleTheme}>{theme}</button>;
}

describe("ThemeProvider", () => {
  it("starts from the page's mark and stores each toggle", () => {
    runEarlyScript({ systemDark: true });
    render(
      <ThemeProvider>
        <Toggle />
      </ThemeProvider>,
    );
    const button = screen.getByRole("button");
    expect(button.textContent).toBe("dark");
    act(() => button.click());
    expect([button.textContent, localStorage.getItem("theme"), document.documentElement.classList.contains("dark")]).toEqual([
      "light",
      "light",
      false,
    ]);
    act(() => button.click());
    expect([localStorage.getItem("theme"), document.documentElement.classList.contains("dark")]).toEqual(["dark", true]);
  });

  it("useTheme outside a provider names the mistake", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<Toggle />)).toThrow("useTheme має використовуватись усередині ThemeProvider");
  });
});
