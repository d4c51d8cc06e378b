// Mediabunny's reader over one of the backend's files. A file that cannot be read gives no
// picture and no sound, and is not fetched again. Given a read limit, every read asks for a
// bounded range and at most that many bytes are held, so learning a long file's length or its
// first frame never streams the file whole; without one, the reader asks as Mediabunny does,
// for whole files that are read through anyway.
import { ALL_FORMATS, Input, UrlSource } from "mediabunny";
import { boundedRangeFetch } from "./ranged-fetch";

export function backendInput(address: string | URL, readLimitBytes?: number): Input {
  const bounded = readLimitBytes === undefined ? {} : { fetchFn: boundedRangeFetch, maxCacheSize: readLimitBytes };
  return new Input({
    source: new UrlSource(address, { ...bounded, getRetryDelay: () => null, handleUnhandledError: () => {} }),
    formats: ALL_FORMATS,
  });
}
