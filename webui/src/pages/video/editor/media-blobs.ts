// Media elements in the host's web view cannot load backend addresses, so they play blob:
// copies. Every element of one file address shares one copy, which goes with the last of them.
interface Entry {
  users: number;
  controller: AbortController;
  url: Promise<string | null>;
  revoke?: string;
}

const entries = new Map<string, Entry>();

async function fetchCopy(address: string, entry: Entry): Promise<string | null> {
  try {
    const response = await fetch(address, { signal: entry.controller.signal });
    if (!response.ok) return null;
    const blob = await response.blob();
    if (entry.users === 0) return null;
    entry.revoke = URL.createObjectURL(blob);
    return entry.revoke;
  } catch {
    return null;
  }
}

export interface MediaCopy {
  // The blob: address, or null when the file could not be read.
  url: Promise<string | null>;
  release(): void;
}

export function acquireMedia(address: string): MediaCopy {
  let entry = entries.get(address);
  if (!entry) {
    const created: Entry = { users: 0, controller: new AbortController(), url: Promise.resolve(null) };
    created.url = fetchCopy(address, created);
    entries.set(address, created);
    entry = created;
  }
  entry.users += 1;
  const held = entry;
  let released = false;
  return {
    url: held.url,
    release() {
      if (released) return;
      released = true;
      held.users -= 1;
      if (held.users > 0) return;
      entries.delete(address);
      held.controller.abort();
      if (held.revoke) URL.revokeObjectURL(held.revoke);
    },
  };
}

// Points an element at its file's copy; the returned function detaches it and releases the copy.
export function attachMedia(element: HTMLMediaElement, address: string, onReady?: () => void): () => void {
  const copy = acquireMedia(address);
  let attached = true;
  void copy.url.then((url) => {
    if (!attached || !url) return;
    element.src = url;
    onReady?.();
  });
  return () => {
    attached = false;
    element.pause();
    element.removeAttribute("src");
    element.load();
    copy.release();
  };
}
