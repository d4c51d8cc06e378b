import { useEffect, useState } from "react";
import { probeDuration } from "../../scene/duration-probe";

// The transcription track's length, which gives the last timed scene its end. It is read from
// the file's header by ranged requests: the host's web view cannot load a backend address into a
// media element, and the file is never fetched whole.
export function useAudioDuration(url: string | null): number | null {
  const [measured, setMeasured] = useState<{ url: string; duration: number | null } | null>(null);
  useEffect(() => {
    if (!url) return;
    let current = true;
    void probeDuration(url, "audio").then((duration) => {
      if (current) setMeasured({ url, duration });
    });
    return () => {
      current = false;
    };
  }, [url]);
  return measured && measured.url === url ? measured.duration : null;
}
