import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { MemoryRouter } from "react-router";
import { afterEach, describe, expect, it, vi } from "vitest";
import { emptyVoiceSettings, type VoiceSettings } from "../../lib/elevenlabs";
import { jsonAnswer } from "../../test/fetch-stub";
import { ElevenLabsSection } from "./ElevenLabsSection";
import { initialVoiceSettings } from "./voice-settings";

const keys = [
  { id: "k1", name: "Main", key: "sk_aaaa1111" },
  { id: "k2", name: "Spare", key: "sk_bbbb2222" },
];

// Each load's voice has a name of its own, so an answer applied late shows.
let voiceQueries = 0;
const answers: Record<string, (keyId: string) => unknown> = {
  account: () => ({ tier: "creator", characterCount: 10, characterLimit: 100, nextResetUnix: null }),
  voices: (keyId) => [{ id: `voice-${keyId}`, name: `Voice ${keyId} #${++voiceQueries}`, category: "premade", previewUrl: null }],
  models: (keyId) => [
    { id: "eleven_multilingual_v2", name: `Model ${keyId}`, description: "", languages: [], maxCharacters: null, costFactor: null },
  ],
};

// Every query waits until the test answers it.
function heldQueries() {
  voiceQueries = 0;
  const asked: string[] = [];
  const held: { keyId: string; kind: string; answer: () => void }[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn((input: RequestInfo | URL) => {
      const [, keyId, kind] = /elevenlabs\/([^/]+)\/(\w+)$/.exec(String(input))!;
      asked.push(`${keyId}/${kind}`);
      return new Promise<Response>((resolve) => {
        held.push({ keyId, kind, answer: () => resolve(jsonAnswer(200, answers[kind](keyId))) });
      });
    }),
  );
  const answer = async (keyId: string) => {
    await act(async () => {
      const due = held.filter((entry) => entry.keyId === keyId);
      held.splice(0, held.length, ...held.filter((entry) => entry.keyId !== keyId));
      for (const query of due) query.answer();
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
  };
  return { asked, answer };
}

function Harness({ initial }: { initial: VoiceSettings }) {
  const [value, setValue] = useState(initial);
  return (
    <MemoryRouter>
      <ElevenLabsSection keys={keys} value={value} onChange={setValue} />
      <output data-testid="value">{JSON.stringify(value)}</output>
    </MemoryRouter>
  );
}

const shownValue = () => JSON.parse(screen.getByTestId("value").textContent!) as VoiceSettings;
const toggle = () => fireEvent.click(screen.getByRole("button", { name: /ElevenLabs voiceover/ }));
const checkButton = () => screen.getByRole("button", { name: /Check/ });
const keySelect = () => screen.getByLabelText("API key") as HTMLSelectElement;

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("ElevenLabsSection", () => {
  it("asks nothing until opened, three queries a key after that, and again only on Check", async () => {
    const { asked, answer } = heldQueries();
    render(<Harness initial={emptyVoiceSettings("k1")} />);
    expect(asked.length).toBe(0);
    toggle();
    expect(asked.sort()).toEqual(["k1/account", "k1/models", "k1/voices"]);
    await answer("k1");
    expect(shownValue()).toMatchObject({ keyId: "k1", voiceId: "voice-k1", voiceName: "Voice k1 #1", modelName: "Model k1" });
    toggle();
    toggle();
    expect(asked.length).toBe(3);
    fireEvent.click(checkButton());
    expect(asked.length).toBe(6);
    await answer("k1");
    fireEvent.change(keySelect(), { target: { value: "k2" } });
    expect(asked.slice(6).sort()).toEqual(["k2/account", "k2/models", "k2/voices"]);
  });

  it("drops the answers for a key no longer chosen, a Check's too, and leaves the loading state to the newest load", async () => {
    const { answer } = heldQueries();
    render(<Harness initial={emptyVoiceSettings("k1")} />);
    toggle();
    await answer("k1");
    fireEvent.click(checkButton());
    fireEvent.change(keySelect(), { target: { value: "k2" } });
    await answer("k1");
    expect(shownValue()).toMatchObject({ keyId: "k2", voiceId: "voice-k1", voiceName: "Voice k1 #1" });
    expect(screen.queryByText("Plan: creator")).toBeNull();
    expect(checkButton().textContent).toBe("Checking…");
    await answer("k2");
    expect(shownValue()).toMatchObject({ keyId: "k2", voiceId: "voice-k2", voiceName: "Voice k2 #3", modelName: "Model k2" });
    expect(screen.getByText("Plan: creator")).toBeTruthy();
    expect(checkButton().textContent).toBe("Check");
  });

  it("a stored key that is gone shows no key, asks nothing and keeps the stored voice", () => {
    const { asked } = heldQueries();
    const stored = { ...emptyVoiceSettings("gone"), voiceId: "v", voiceName: "Kept", modelId: "m", modelName: "M" };
    render(<Harness initial={initialVoiceSettings(stored, keys)} />);
    toggle();
    expect(keySelect().value).toBe("");
    expect(keySelect().options[0].text).toBe("");
    expect((checkButton() as HTMLButtonElement).disabled).toBe(true);
    expect(asked.length).toBe(0);
    expect(shownValue()).toMatchObject({ keyId: "", voiceId: "v", voiceName: "Kept", modelId: "m" });
    // Choosing a key loads it and the empty choice goes.
    fireEvent.change(keySelect(), { target: { value: "k2" } });
    expect(asked.length).toBe(3);
    expect([...keySelect().options].map((option) => option.text)).toEqual(["Main · …1111", "Spare · …2222"]);
  });
});
