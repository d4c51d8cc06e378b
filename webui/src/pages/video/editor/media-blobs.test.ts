import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { stubFetch } from "../../../test/fetch-stub";
import { acquireMedia, attachMedia } from "./media-blobs";

// The queue starts its jobs after a frame, late on a busy machine.
const patience = { timeout: 10_000 };

let made: string[];
let revoked: string[];

beforeEach(() => {
  made = [];
  revoked = [];
  vi.spyOn(URL, "createObjectURL").mockImplementation(() => {
    made.push(`blob:copy-${made.length}`);
    return made.at(-1)!;
  });
  vi.spyOn(URL, "revokeObjectURL").mockImplementation((url) => void revoked.push(url));
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const wav = () => new Response(new Uint8Array([1, 2, 3]), { status: 200 });

describe("blob: copies of media files", () => {
  it("one copy per address, shared by its elements and revoked with the last of them", async () => {
    const { seen } = stubFetch(wav);
    const first = acquireMedia("http://api.test/a.wav");
    const second = acquireMedia("http://api.test/a.wav");
    expect(await first.url).toBe("blob:copy-0");
    expect(await second.url).toBe("blob:copy-0");
    expect(seen.map((request) => request.url)).toEqual(["http://api.test/a.wav"]);
    first.release();
    first.release();
    expect(revoked).toEqual([]);
    second.release();
    expect(revoked).toEqual(["blob:copy-0"]);
    // The address is read again once no element holds it.
    expect(await acquireMedia("http://api.test/a.wav").url).toBe("blob:copy-1");
  });

  it("a copy given up before it arrives is never made, and a refused file gives none", async () => {
    let answer!: (response: Response) => void;
    const { fetchStub } = stubFetch(() => new Promise<Response>((resolve) => (answer = resolve)));
    const early = acquireMedia("http://api.test/b.wav");
    await vi.waitFor(() => expect(fetchStub).toHaveBeenCalled(), patience);
    early.release();
    const signal = (fetchStub.mock.calls[0][1] as RequestInit).signal!;
    expect(signal.aborted).toBe(true);
    answer(wav());
    expect(await early.url).toBeNull();
    expect(made).toEqual([]);

    stubFetch(new Response(null, { status: 404 }));
    expect(await acquireMedia("http://api.test/c.wav").url).toBeNull();
  });

  it("an element plays the copy and lets it go when detached", async () => {
    stubFetch(wav);
    const element = document.createElement("audio");
    const load = vi.spyOn(element, "load").mockImplementation(() => {});
    const ready = new Promise<void>((resolve) => {
      const detach = attachMedia(element, "http://api.test/d.wav", () => {
        expect(element.getAttribute("src")).toBe("blob:copy-0");
        detach();
        resolve();
      });
    });
    await ready;
    expect([element.hasAttribute("src"), load.mock.calls.length, revoked]).toEqual([false, 1, ["blob:copy-0"]]);
  });

  it("copies a long file whole, one file after another; one given up on its way gives none", async () => {
    const copied: Blob[] = [];
    vi.mocked(URL.createObjectURL).mockImplementation((blob) => {
      copied.push(blob as Blob);
      return `blob:copy-${copied.length - 1}`;
    });
    let pulls = 0;
    // A second of 16-bit 44.1 kHz stereo, in the 8 KiB pieces this web view hands over.
    const streaming = () =>
      new Response(
        new ReadableStream<Uint8Array>({
          pull(controller) {
            pulls += 1;
            if (pulls > 22) controller.close();
            else controller.enqueue(new Uint8Array(8192).fill(pulls));
          },
        }),
        { headers: { "Content-Type": "audio/wav" } },
      );
    const { seen } = stubFetch(streaming);
    const long = acquireMedia("http://api.test/long.wav");
    const next = acquireMedia("http://api.test/next.wav");
    // Given up while it waits its turn, the next file is never read.
    next.release();
    expect(await long.url).toBe("blob:copy-0");
    const bytes = new Uint8Array(await copied[0].arrayBuffer());
    expect([bytes.length, bytes[0], bytes[8192 * 21], copied[0].type]).toEqual([22 * 8192, 1, 22, "audio/wav"]);
    expect(await next.url).toBeNull();
    expect(seen.map((request) => request.url)).toEqual(["http://api.test/long.wav"]);
  });
});
