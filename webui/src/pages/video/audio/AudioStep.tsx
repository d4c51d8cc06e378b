import type { AudioState } from "../page-state";
import type { EditLoaderData } from "../records";
import { AudioManager } from "./AudioManager";
import { VoiceoverPanel } from "./VoiceoverPanel";

export interface AudioStepProps {
  data: EditLoaderData;
  audioApiUrl: string;
  audio: AudioState;
  getScript: () => string;
  transcriptError?: string;
}

// The voice-over above the stored tracks: a voiced track joins the list below.
export function AudioStep({ data, audioApiUrl, audio, getScript, transcriptError }: AudioStepProps) {
  return (
    <div className="flex flex-col gap-6">
      <VoiceoverPanel
        channelId={data.channel.id}
        settings={data.channelSettings.elevenLabs}
        keys={data.elevenLabsKeys}
        audioApiUrl={audioApiUrl}
        getScript={getScript}
        onVoiced={audio.setAddedTrack}
      />
      <AudioManager
        apiUrl={audioApiUrl}
        initialTracks={data.audio}
        addedTrack={audio.addedTrack}
        onTranscribeAudioChange={audio.setTranscribeUrl}
        onCountChange={audio.setOriginalCount}
        transcript={audio.transcript}
        onTranscriptChange={audio.setTranscript}
        onTranscribed={audio.onTranscribed}
        transcriptError={transcriptError}
        getScript={getScript}
      />
    </div>
  );
}
