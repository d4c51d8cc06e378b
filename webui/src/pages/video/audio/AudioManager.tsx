import { useT } from "../../../lib/i18n";
import { TextArea } from "../../../lib/ui";
import { transcriptMaxLength } from "../../../lib/transcript";
import type { AudioRecord } from "../records";

export interface AudioManagerProps {
  apiUrl: string;
  initialTracks: AudioRecord[];
  addedTrack: AudioRecord | null;
  onTranscribeAudioChange: (url: string | null) => void;
  onCountChange: (count: number) => void;
  transcript: string;
  onTranscriptChange: (text: string) => void;
  onTranscribed: (result: string) => void;
  transcriptError?: string;
  getScript: () => string;
}

// Stands in for the audio step until it is built: only the transcript field, so saving works.
export function AudioManager({ transcript, onTranscriptChange, transcriptError }: AudioManagerProps) {
  const t = useT();
  return (
    <TextArea
      label={t("audio.transcript")}
      name="transcript"
      value={transcript}
      onChange={(event) => onTranscriptChange(event.target.value)}
      maxLength={transcriptMaxLength}
      rows={24}
      error={transcriptError}
    />
  );
}
