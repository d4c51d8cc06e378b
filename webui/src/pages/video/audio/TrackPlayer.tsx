import { useFetchedMedia } from "../../../lib/fetched-media";
import { PlayIcon } from "../../../lib/tailadmin-icons";
import { Spinner } from "../../../lib/ui";

// A track's player: its file is fetched on the first press of play and played from memory.
export function TrackPlayer({ url, label }: { url: string; label: string }) {
  const media = useFetchedMedia(url);
  if (media.source) {
    return <audio controls autoPlay preload="metadata" src={media.source} className="h-10 w-full max-w-md" />;
  }
  return (
    <button
      type="button"
      onClick={() => void media.load()}
      disabled={media.loading}
      aria-label={label}
      title={label}
      className="inline-flex h-10 w-full max-w-md items-center gap-3 rounded-full bg-gray-100 px-4 text-gray-700 hover:bg-gray-200 focus:outline-none focus-visible:ring-3 focus-visible:ring-brand-500/20 disabled:cursor-wait dark:bg-white/5 dark:text-gray-300 dark:hover:bg-white/10"
    >
      {media.loading ? <Spinner /> : <PlayIcon className="size-4 shrink-0" />}
      <span aria-hidden="true" className="h-1 flex-1 rounded-full bg-gray-300 dark:bg-white/15" />
    </button>
  );
}
