import { useT } from "../../../lib/i18n";
import { isMergedTrack, sourceLabel } from "../../../lib/transcript";
import { Badge } from "../../../lib/ui";

export function TrackSourceBadge({ track }: { track: { source?: unknown } }) {
  useT();
  const merged = isMergedTrack(track);
  return (
    <Badge color={merged ? "success" : "light"} icon={<span aria-hidden="true">{merged ? "∑" : "♪"}</span>}>
      {sourceLabel(track.source)}
    </Badge>
  );
}
