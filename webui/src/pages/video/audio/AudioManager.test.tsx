import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { jsonAnswer, stubFetch, type SeenRequest } from "../../../test/fetch-stub";
import { ConfirmProvider } from "../../../lib/ui";
import type { AudioRecord } from "../records";
import { AudioManager, type AudioManagerProps } from "./AudioManager";

const API = "http://api.test/channels/c/videos/v/audio";

const track = (id: string, source: "original" | "merged" = "original"): AudioRecord => ({
  id,
  videoId: "v",
  name: id,
  type: "audio/wav",
  size: 2048,
  duration: 1,
  url: `${API}/${id}/file?v=1`,
  createdAt: "2026-01-01T00:00:00Z",
  source,
  mergedFrom: [],
});

type Route = (request: SeenRequest) => Response | undefined;

// Answers by method and address; the transcription job is none until a route says otherwise.
function serve(...routes: Route[]) {
  return stubFetch((request) => {
    for (const route of routes) {
      const answer = route(request);
      if (answer) return answer;
    }
    if (request.method === "GET" && request.url === `${API}/transcribe`) return jsonAnswer(200, null);
    throw new Error(`unexpected ${request.method} ${request.url}`);
  }).seen;
}

function renderManager(props: Partial<AudioManagerProps> = {}) {
  const all: AudioManagerProps = {
    apiUrl: API,
    initialTracks: [],
    addedTrack: null,
    onTranscribeAudioChange: vi.fn(),
    onCountChange: vi.fn(),
    transcript: "",
    onTranscriptChange: vi.fn(),
    onTranscribed: vi.fn(),
    getScript: () => "Hello world.",
    ...props,
  };
  const view = render(
    <ConfirmProvider>
      <AudioManager {...all} />
    </ConfirmProvider>,
  );
  const rerender = (next: Partial<AudioManagerProps>) =>
    view.rerender(
      <ConfirmProvider>
        <AudioManager {...all} {...next} />
      </ConfirmProvider>,
    );
  return { props: all, rerender };
}

const press = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const sent = (seen: SeenRequest[], method: string) => seen.filter((request) => request.method === method);

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("the track list", () => {
  it("reports the originals and the transcription track, and lists a voiced track once", () => {
    serve();
    const { props, rerender } = renderManager({ initialTracks: [track("a"), track("joined", "merged")] });
    expect(props.onCountChange).toHaveBeenLastCalledWith(1);
    expect(props.onTranscribeAudioChange).toHaveBeenLastCalledWith(track("a").url);
    const voiced = track("voiced");
    rerender({ addedTrack: voiced });
    rerender({ addedTrack: { ...voiced } });
    expect(screen.getAllByText("voiced", { exact: true })).toHaveLength(1);
    expect(props.onCountChange).toHaveBeenLastCalledWith(2);
    // With two originals the joined track is transcribed.
    expect(props.onTranscribeAudioChange).toHaveBeenLastCalledWith(track("joined", "merged").url);
  });

  it.each([
    [404, false, null],
    [204, false, null],
    [500, true, "Could not delete the audio. Please try again."],
  ])("a delete answered %d leaves the track listed: %s", async (status, kept, message) => {
    const seen = serve((request) => (request.method === "DELETE" ? new Response(null, { status }) : undefined));
    renderManager({ initialTracks: [track("a"), track("b")] });
    fireEvent.click(screen.getAllByRole("button", { name: "Delete" })[0]);
    press("OK");
    await waitFor(() => expect(sent(seen, "DELETE")).toHaveLength(1));
    expect(sent(seen, "DELETE")[0].url).toBe(`${API}/a`);
    await waitFor(() => expect(screen.queryAllByRole("button", { name: "Delete" })).toHaveLength(kept ? 2 : 1));
    if (message) expect(screen.getByRole("alert").textContent).toBe(message);
  });

  it.each([
    [[], "No audio uploaded — add at least two files first."],
    [[track("a")], "Only one audio file is uploaded — nothing to merge. Add at least one more file."],
  ])("a join of %j tracks is refused before any request", async (tracks, message) => {
    const seen = serve();
    renderManager({ initialTracks: tracks });
    press("Merge audio");
    await screen.findByText(message);
    expect(seen.filter((request) => request.method !== "GET")).toEqual([]);
  });
});

describe("starting a transcription", () => {
  it.each([
    ["no track", [], () => "Script.", "Upload audio first — there is nothing to transcribe."],
    [
      "several tracks and no joined one",
      [track("a"), track("b")],
      () => "Script.",
      "Several audio files are uploaded — click “Merge audio” first: the merged audio is transcribed.",
    ],
    ["a blank script", [track("a")], () => "  \n ", "Fill in the “Script” field on the “Script” tab"],
  ])("is refused without a request with %s", async (_case, tracks, getScript, message) => {
    const seen = serve();
    renderManager({ initialTracks: tracks, getScript });
    press("Transcribe");
    await screen.findByText(message, { exact: false });
    expect(sent(seen, "POST")).toEqual([]);
  });

  it("asks before replacing a transcript; Cancel sends nothing", async () => {
    const seen = serve();
    renderManager({ initialTracks: [track("a")], transcript: "[00:00] Old." });
    press("Transcribe");
    await screen.findByRole("dialog", { name: /Replace the current transcription text/ });
    press("Cancel");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(sent(seen, "POST")).toEqual([]);
  });

  it("shows the backend's refusal, or its own message when there is none", async () => {
    serve((request) =>
      request.method === "POST" ? jsonAnswer(409, { error: "A transcription is already running." }) : undefined,
    );
    renderManager({ initialTracks: [track("a")] });
    press("Transcribe");
    await screen.findByText("A transcription is already running.");
    vi.unstubAllGlobals();
    serve((request) => (request.method === "POST" ? new Response("<html>", { status: 500 }) : undefined));
    press("Transcribe");
    await screen.findByText("Could not start transcription.");
  });
});

describe("a running job", () => {
  const job = (status: string, extra: object = {}) => ({
    id: "j",
    status,
    stage: "Recognising speech…",
    progress: 0.25,
    error: null,
    result: null,
    stats: null,
    ...extra,
  });

  it("is polled until its result fills the transcript, a failed poll skipped; then polling stops", async () => {
    const polls = [
      jsonAnswer(200, job("running")),
      new Response("", { status: 502 }),
      jsonAnswer(200, job("done", { result: "[00:00.5] Hello world.", stats: { sentences: 1, matched: 2, total: 2 } })),
    ];
    const seen = serve((request) => {
      if (request.method === "POST") return jsonAnswer(202, job("running", { progress: null }));
      if (request.method === "GET" && request.url === `${API}/transcribe` && seen.length > 2) return polls.shift();
      return undefined;
    });
    const { props } = renderManager({ initialTracks: [track("a")] });
    await waitFor(() => expect(seen).toHaveLength(1));
    press("Transcribe");
    await screen.findByText("Recognising speech…");
    expect(screen.getByRole("button", { name: "Transcribing…" })).toHaveProperty("disabled", true);
    await screen.findByText(
      "Done: timestamps added to 1 sentences and headings (2 of 2 script words found in the audio). The result is saved.",
      undefined,
      { timeout: 10_000 },
    );
    expect(props.onTranscriptChange).toHaveBeenCalledWith("[00:00.5] Hello world.");
    expect(props.onTranscribed).toHaveBeenCalledWith("[00:00.5] Hello world.");
    expect(screen.queryByRole("progressbar")).toBeNull();
    const pollsMade = seen.length;
    await new Promise((resolve) => setTimeout(resolve, 1500));
    expect(seen).toHaveLength(pollsMade);
  });

  it.each([
    ["an error with its text", job("error", { error: "The worker stopped." }), "The worker stopped."],
    ["an error without one", job("error"), "Transcription failed."],
    ["a cancel", job("cancelled"), "Transcription cancelled."],
  ])("found at opening and ended by %s shows its end", async (_case, ended, message) => {
    let first = true;
    serve((request) => {
      if (request.method === "DELETE") return new Response(null, { status: 204 });
      if (request.method !== "GET" || request.url !== `${API}/transcribe`) return undefined;
      const answer = jsonAnswer(200, first ? job("running") : ended);
      first = false;
      return answer;
    });
    const { props } = renderManager({ initialTracks: [track("a")], transcript: "kept" });
    await screen.findByText("Recognising speech…");
    press("Cancel");
    await screen.findByText(message, undefined, { timeout: 10_000 });
    expect(props.onTranscriptChange).not.toHaveBeenCalled();
  });
});
