// Media durations, read from the container over ranged fetches: the host's web view cannot load
// a backend address into a media element.
import type { Input } from "mediabunny";
import { backendInput } from "./media-input";

export const probeTimeLimitMs = 20_000;
// Enough for any container's header and index; the file itself is never held whole.
const probeCacheBytes = 4 * 1024 * 1024;

const measured = new Map<string, Promise<number | null>>();

export type ProbeKind = "audio" | "video";

// Audio is measured by its sound, as an audio element would play it; a video by its whole container.
async function measure(input: Input, kind: ProbeKind): Promise<number | null> {
  let tracks;
  if (kind === "audio") {
    const track = await input.getPrimaryAudioTrack();
    if (!track) return null;
    tracks = [track];
  }
  const duration = (await input.getDurationFromMetadata(tracks)) ?? (await input.computeDuration(tracks));
  return Number.isFinite(duration) && duration > 0 ? duration : null;
}

function probe(address: string, kind: ProbeKind): Promise<number | null> {
  const input = backendInput(address, probeCacheBytes);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<null>((resolve) => {
    timer = setTimeout(() => resolve(null), probeTimeLimitMs);
  });
  return Promise.race([measure(input, kind).catch(() => null), timeout]).finally(() => {
    clearTimeout(timer);
    input.dispose();
  });
}

// One measurement per address for the life of the page; addresses carry the file's version, so
// a changed file is measured again.
export function probeDuration(address: string, kind: ProbeKind): Promise<number | null> {
  let result = measured.get(address);
  if (!result) {
    result = probe(address, kind);
    measured.set(address, result);
  }
  return result;
}
