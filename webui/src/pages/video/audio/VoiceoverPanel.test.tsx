import { fireEvent, render, screen } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, describe, expect, it, vi } from "vitest";
import { jsonAnswer, stubFetch } from "../../../test/fetch-stub";
import { ConfirmProvider } from "../../../lib/ui";
import type { VoiceSettings } from "../../../lib/elevenlabs";
import { VoiceoverPanel, type VoiceoverPanelProps } from "./VoiceoverPanel";

const keys = [{ id: "k1", name: "Studio key", key: "sk" }];
const settings: VoiceSettings = {
  keyId: "k1",
  voiceId: "v1",
  voiceName: "Rachel",
  modelId: "m1",
  modelName: "Multilingual v2",
  stability: 0.456,
  similarity: 0.75,
};

function renderPanel(props: Partial<VoiceoverPanelProps> = {}) {
  const all: VoiceoverPanelProps = {
    channelId: "c/1",
    settings,
    keys,
    audioApiUrl: "http://api.test/channels/c/videos/v/audio",
    getScript: () => "Hello.",
    onVoiced: vi.fn(),
    ...props,
  };
  const router = createMemoryRouter([
    {
      path: "/",
      element: (
        <ConfirmProvider>
          <VoiceoverPanel {...all} />
        </ConfirmProvider>
      ),
    },
  ]);
  render(<RouterProvider router={router} />);
  return all;
}

const start = () => screen.getByRole("button", { name: "Voice over" });

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("the summary", () => {
  it("names the key, the voice with its settings and the model, and links to the channel settings", () => {
    renderPanel();
    expect(screen.getByText("Rachel · Multilingual v2")).toBeTruthy();
    expect(screen.getByText("Studio key")).toBeTruthy();
    expect(screen.getByText("Rachel · Stability 46% · similarity 75%")).toBeTruthy();
    expect(screen.getByRole("link", { name: "Channel settings", hidden: true }).getAttribute("href")).toBe(
      "/channels/c%2F1/settings",
    );
    expect(start()).toHaveProperty("disabled", false);
  });

  it.each([
    ["no settings", null, "Voiceover is not set up for this channel yet."],
    ["a key no longer stored", { ...settings, keyId: "gone" }, "key removed from settings"],
    ["no voice", { ...settings, voiceId: "", voiceName: "" }, "not selected"],
    ["no model", { ...settings, modelId: "", modelName: "" }, "not selected"],
  ])("with %s the start is disabled and the line says what is missing", (_case, given, shown) => {
    renderPanel({ settings: given });
    expect(start()).toHaveProperty("disabled", true);
    expect(screen.getByText("To voice over, choose the key, voice and model in “Channel settings”.")).toBeTruthy();
    expect(screen.getAllByText(shown).length).toBeGreaterThan(0);
  });
});

describe("voicing the script", () => {
  it("asks with the trimmed script's length in the locale's digits and lists the new track", async () => {
    const { seen } = stubFetch(jsonAnswer(201, { id: "n", name: "Озвучка ElevenLabs", source: "original" }));
    const props = renderPanel({ getScript: () => `  ${"a".repeat(1234)}\n ` });
    fireEvent.click(start());
    await screen.findByText("Voice the script with “Rachel”? About 1,234 characters of your ElevenLabs quota will be used.");
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    await screen.findByText("Done: “Озвучка ElevenLabs” was saved to the video folder and added to the audio list.");
    expect(props.onVoiced).toHaveBeenCalledWith(expect.objectContaining({ id: "n" }));
    expect(seen[0].url).toBe("http://api.test/channels/c/videos/v/audio/voiceover");
    expect(JSON.parse(String(seen[0].body))).toEqual({ script: "a".repeat(1234) });
  });

  it("refuses a blank script before asking", async () => {
    const { seen } = stubFetch();
    renderPanel({ getScript: () => " \n" });
    fireEvent.click(start());
    await screen.findByText("The script is empty — fill in the “Script” tab first.");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(seen).toEqual([]);
  });

  it.each([
    ["the backend's message", () => jsonAnswer(502, { error: "The ElevenLabs key is not valid." }), "The ElevenLabs key is not valid."],
    ["its own message when the backend cannot be reached", () => Promise.reject(new TypeError("Failed to fetch")), "Could not voice the script."],
  ])("shows %s when it fails, and adds nothing", async (_case, answer, message) => {
    stubFetch(answer as () => Response);
    const props = renderPanel();
    fireEvent.click(start());
    fireEvent.click(await screen.findByRole("button", { name: "OK" }));
    await screen.findByText(message);
    expect(props.onVoiced).not.toHaveBeenCalled();
    expect(start()).toHaveProperty("disabled", false);
  });
});
