// When a save replaces the stored scene list with one built from a changed transcript, the
// backend resets every scene's prompts; these rules mirror its comparison.

export function normalizeTranscript(text: string): string {
  return text.replace(/\r\n/g, "\n").trimEnd();
}

export function transcriptChanged(saved: string, current: string): boolean {
  return normalizeTranscript(saved) !== normalizeTranscript(current);
}

// Only a stored, non-blank transcript has scenes whose prompts a save could reset.
export function saveResetsPrompts(saved: string, current: string): boolean {
  return saved.trim() !== "" && transcriptChanged(saved, current);
}
