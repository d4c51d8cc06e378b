// The transcription track's length gives the last timed scene its end.
export function useAudioDuration(url: string | null): number | null {
  void url;
  return null;
}
