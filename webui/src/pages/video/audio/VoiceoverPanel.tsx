import type { AudioRecord, ElevenLabsKey, VoiceSettings } from "../records";

export interface VoiceoverPanelProps {
  channelId: string;
  settings: VoiceSettings | null;
  keys: ElevenLabsKey[];
  audioApiUrl: string;
  getScript: () => string;
  onVoiced: (track: AudioRecord) => void;
}

// Stands in for the voice-over panel until it is built.
export function VoiceoverPanel(props: VoiceoverPanelProps) {
  void props;
  return null;
}
