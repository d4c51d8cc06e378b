import { useCallback, useEffect, useRef, useState } from "react";

interface Slot {
  controller?: AbortController;
  source?: string;
}

// The host's web view cannot load a backend address into a media element, so a player fetches
// its file into a blob: address when it is first played (never at page open: an hour of audio
// is hundreds of megabytes) and revokes it when the player goes or its address changes.
export function useFetchedMedia(address: string) {
  const [fetched, setFetched] = useState<{ address: string; source: string } | null>(null);
  const [loading, setLoading] = useState<string | null>(null);
  const slot = useRef<Slot>({});

  useEffect(() => {
    const current: Slot = {};
    slot.current = current;
    return () => {
      current.controller?.abort();
      if (current.source) URL.revokeObjectURL(current.source);
      setFetched(null);
    };
  }, [address]);

  // Gives the blob: address, or null when the file could not be fetched.
  const load = useCallback(async (): Promise<string | null> => {
    const current = slot.current;
    if (current.source) return current.source;
    if (current.controller) return null;
    const controller = new AbortController();
    current.controller = controller;
    setLoading(address);
    try {
      const response = await fetch(address, { signal: controller.signal });
      if (!response.ok) return null;
      const blob = await response.blob();
      if (controller.signal.aborted) return null;
      current.source = URL.createObjectURL(blob);
      setFetched({ address, source: current.source });
      return current.source;
    } catch {
      return null;
    } finally {
      current.controller = undefined;
      setLoading((pending) => (pending === address ? null : pending));
    }
  }, [address]);

  return { source: fetched?.address === address ? fetched.source : null, loading: loading === address, load };
}
