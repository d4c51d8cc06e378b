import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import en from "../../../i18n/en.json";
import uk from "../../../i18n/uk.json";
import { jsonAnswer, stubFetch } from "../test/fetch-stub";

// Each test loads the module afresh, since the language is read once when it loads.
async function loadI18n(stored?: string) {
  localStorage.clear();
  if (stored !== undefined) localStorage.setItem("lang", stored);
  vi.resetModules();
  return import("./i18n");
}

function leaves(node: object, prefix = ""): Map<string, string> {
  const found = new Map<string, string>();
  for (const [key, value] of Object.entries(node)) {
    const path = prefix ? `${prefix}.${key}` : key;
    if (typeof value === "string") found.set(path, value);
    else for (const [k, v] of leaves(value, path)) found.set(k, v);
  }
  return found;
}

const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

beforeEach(() => {
  stubFetch(jsonAnswer(204));
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("catalogues", () => {
  it("have the same keys and placeholders in both languages", () => {
    const english = leaves(en.ui);
    const ukrainian = leaves(uk.ui);
    expect([...ukrainian.keys()].sort()).toEqual([...english.keys()].sort());
    for (const [key, text] of english) expect([key, placeholders(ukrainian.get(key)!)]).toEqual([key, placeholders(text)]);
  });

  // Group order, texts per group and per subgroup; `video` holds one more, the leave question,
  // and `common` the backend's too-long text, for a field whose limit cut a paste.
  const groups: [string, number, Record<string, number>][] = [
    ["common", 22, {}],
    ["language", 3, {}],
    ["nav", 12, {}],
    ["home", 9, { calendar: 9 }],
    ["errors", 6, {}],
    ["settings", 30, { model: 4, audioLanguage: 6 }],
    ["channels", 26, {}],
    ["imageField", 7, {}],
    ["videos", 10, {}],
    ["video", 21, { tab: 7 }],
    ["audio", 60, { elevenLabsSummary: 10, voiceover: 9 }],
    ["upload", 5, {}],
    ["images", 35, {}],
    ["flow", 9, {}],
    ["editor", 112, { track: 4, transition: 6, motion: 5, filesTab: 3, filesEmpty: 3, kind: 4, render: 18 }],
    ["elevenLabs", 28, { voiceGroup: 3 }],
    ["scenes", 13, {}],
    ["generation", 7, {}],
    ["imageGen", 5, {}],
    ["channelSettings", 17, {}],
    ["sceneVideo", 3, {}],
    ["legal", 13, {}],
  ];

  it.each([
    ["en", en.ui],
    ["uk", uk.ui],
  ])("%s lists every group in order with its texts", (_, catalogue) => {
    const found = Object.entries(catalogue).map(([name, group]: [string, object]) => [
      name,
      leaves(group).size,
      Object.fromEntries(
        Object.entries(group)
          .filter(([, value]) => typeof value === "object")
          .map(([sub, value]: [string, object]) => [sub, leaves(value).size]),
      ),
    ]);
    expect(found).toEqual(groups);
    expect(leaves(catalogue).size).toBe(453);
  });
});

describe("t", () => {
  it.each([
    ["a group key gives the key", "home.calendar", undefined, "home.calendar"],
    ["a group that holds texts gives the key", "common", undefined, "common"],
    ["an unknown key gives the key", "common.nope.deeper", undefined, "common.nope.deeper"],
    ["no arguments keeps placeholders", "common.added", undefined, "Added {date}"],
    ["a missing argument keeps its placeholder", "common.added", { other: 1 }, "Added {date}"],
    [
      "every argument is filled, unformatted",
      "common.fileTooBig",
      { name: "a.wav", size: 1234.5, max: "2 MB" },
      "“a.wav” is too large (1234.5, maximum 2 MB).",
    ],
    ["a value is never scanned for placeholders", "common.added", { date: "{date}" }, "Added {date}"],
    ["inherited names are not arguments", "common.added", Object.create({ date: "x" }), "Added {date}"],
  ])("%s", async (_, key, args, expected) => {
    const { t } = await loadI18n("en");
    expect(t(key, args)).toBe(expected);
  });

  it("speaks the current language", async () => {
    const { t } = await loadI18n("uk");
    expect(t("common.fileEmpty", { name: "x" })).toBe("«x» порожній.");
  });
});

describe("language", () => {
  it.each([
    ["uk", "uk", "uk-UA"],
    ["en", "en", "en-GB"],
    ["de", "en", "en-GB"],
    [undefined, "en", "en-GB"],
  ])("stored %s gives %s, and the first start sends it", async (stored, language, locale) => {
    const { seen } = stubFetch(jsonAnswer(204));
    const i18n = await loadI18n(stored);
    expect([i18n.getLanguage(), i18n.currentLocale()]).toEqual([language, locale]);
    i18n.syncLanguage();
    expect(document.documentElement.lang).toBe(language);
    expect(seen.map((r) => [r.url, r.method, r.headers.get("Content-Type"), r.body])).toEqual([
      ["http://api.test/settings/language", "PUT", "application/json", JSON.stringify({ language })],
    ]);
  });

  it("unreadable storage gives English", async () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    const i18n = await loadI18n();
    vi.restoreAllMocks();
    expect(i18n.getLanguage()).toBe("en");
  });

  it("a switch stores the language, marks the page, tells the backend and redraws; the same language does nothing", async () => {
    const { seen } = stubFetch(jsonAnswer(204));
    const { setLanguage, useT, formatDate } = await loadI18n("en");
    let draws = 0;
    function Probe() {
      const t = useT();
      draws += 1;
      return <span>{t("nav.home")}</span>;
    }
    render(<Probe />);
    const drawsBefore = draws;

    act(() => setLanguage("en"));
    expect([seen.length, draws]).toEqual([0, drawsBefore]);

    act(() => setLanguage("uk"));
    expect(screen.getByText("Головна")).toBeTruthy();
    expect(localStorage.getItem("lang")).toBe("uk");
    expect(document.documentElement.lang).toBe("uk");
    expect(seen.map((r) => r.body)).toEqual([JSON.stringify({ language: "uk" })]);
    expect(formatDate(new Date(2026, 2, 5))).toBe("05.03.2026");
  });

  it("a failing language request is ignored", async () => {
    stubFetch();
    const { setLanguage, getLanguage } = await loadI18n("en");
    setLanguage("uk");
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(getLanguage()).toBe("uk");
  });

  it("requests go one at a time and the newest choice is sent last", async () => {
    const pending: Array<() => void> = [];
    const { seen } = stubFetch(() => new Promise<Response>((resolve) => pending.push(() => resolve(jsonAnswer(204)))));
    const { setLanguage } = await loadI18n("en");
    setLanguage("uk");
    setLanguage("en");
    setLanguage("uk");
    setLanguage("en");
    expect(seen.length).toBe(1);
    for (let i = 0; i < 5 && pending.length; i += 1) {
      pending.shift()!();
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    expect(seen.map((r) => JSON.parse(String(r.body)).language)).toEqual(["uk", "en"]);
  });
});
