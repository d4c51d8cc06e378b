import { useEffect, useState } from "react";
import { probeDuration } from "../../lib/duration-probe";

// The transcription track's length gives the last timed scene its end. It is read from the
// file's header over ranged requests: the host's web view cannot load a backend address into
// an audio element, and fetching the whole file for it would cost its full size.
export function useAudioDuration(url: string | null): number | null {
  const [measured, setMeasured] = useState<{ url: string; duration: number | null } | null>(null);
  useEffect(() => {
    if (!url) return;
    let current = true;
    probeDuration(url, "audio").then((duration) => {
      if (current) setMeasured({ url, duration });
    });
    return () => {
      current = false;
    };
  }, [url]);
  return measured?.url === url ? measured.duration : null;
}
