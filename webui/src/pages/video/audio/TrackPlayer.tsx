import { useEffect, useRef } from "react";
import { useFetchedMedia } from "../../../lib/fetched-media";
import { PlayIcon } from "../../../lib/tailadmin-icons";
import { Spinner } from "../../../lib/ui";

// A track's player: its file is fetched on the first press of play and played from memory.
export function TrackPlayer({ url, label }: { url: string; label: string }) {
  const media = useFetchedMedia(url);
  const audio = useRef<HTMLAudioElement>(null);

  useEffect(() => {
    if (media.source) audio.current?.play().catch(() => {});
  }, [media.source]);

  const start = () => {
    // Asked within the press: the web view lets a player start only on the user's gesture,
    // and the file arrives after it.
    audio.current?.play().catch(() => {});
    void media.load();
  };

  return (
    <>
      <audio
        ref={audio}
        controls
        preload="metadata"
        src={media.source ?? undefined}
        hidden={!media.source}
        className="h-10 w-full max-w-md"
      />
      {!media.source && (
        <button
          type="button"
          onClick={start}
          disabled={media.loading}
          aria-label={label}
          title={label}
          className="inline-flex h-10 w-full max-w-md items-center gap-3 rounded-full bg-gray-100 px-4 text-gray-700 hover:bg-gray-200 focus:outline-none focus-visible:ring-3 focus-visible:ring-brand-500/20 disabled:cursor-wait dark:bg-white/5 dark:text-gray-300 dark:hover:bg-white/10"
        >
          {media.loading ? <Spinner /> : <PlayIcon className="size-4 shrink-0" />}
          <span aria-hidden="true" className="h-1 flex-1 rounded-full bg-gray-300 dark:bg-white/15" />
        </button>
      )}
    </>
  );
}
