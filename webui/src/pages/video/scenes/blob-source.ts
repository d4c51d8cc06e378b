import { useCallback, useEffect, useRef, useState } from "react";

// The host's web view cannot play api: addresses, so a player gets its file as a blob:
// address, fetched on first play only (a page of clips must not pull every file at once) and
// let go when the player goes or its file changes.
export function useBlobSource(url: string) {
  const [loaded, setLoaded] = useState<{ url: string; src: string } | null>(null);
  const fetching = useRef<string | null>(null);
  const current = useRef<string | null>(url);

  useEffect(() => {
    current.current = url;
    return () => {
      current.current = null;
    };
  }, [url]);

  useEffect(() => {
    if (!loaded) return;
    return () => URL.revokeObjectURL(loaded.src);
  }, [loaded]);

  const load = useCallback(async () => {
    if (fetching.current === url) return;
    fetching.current = url;
    try {
      const response = await fetch(url);
      if (!response.ok) throw new Error(String(response.status));
      const blob = await response.blob();
      // A player that went, or moved on to another file, while this one came keeps nothing.
      if (current.current !== url) return;
      setLoaded({ url, src: URL.createObjectURL(blob) });
    } catch {
      // A later play asks again.
      if (fetching.current === url) fetching.current = null;
    }
  }, [url]);

  return { src: loaded?.url === url ? loaded.src : null, load };
}
