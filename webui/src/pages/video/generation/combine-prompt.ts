// The text handed to an outside AI chat: the channel's prompt, then the script.
export function combinePrompt(prompt: string, script: string): string {
  return [prompt.trim(), script.trim()].filter(Boolean).join("\n\n");
}
