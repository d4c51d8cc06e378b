// The bookkeeping of prompt edits between the page and the backend. A loaded scene list must
// not override what is shown for a key whose edit is unsaved, whose save is still running, or
// whose save ended after the load was asked for: that answer may have been read before it.
export class PromptEdits {
  private clock = 0;
  private readonly unsaved = new Set<string>();
  private readonly running = new Map<string, number>();
  private readonly savedAt = new Map<string, number>();

  edit(key: string): void {
    this.unsaved.add(key);
  }

  // The keys a save sends; they count as running until `saveEnded`.
  takeUnsaved(): string[] {
    const keys = [...this.unsaved];
    this.unsaved.clear();
    for (const key of keys) this.running.set(key, (this.running.get(key) ?? 0) + 1);
    return keys;
  }

  // A failed save's keys go with the next one.
  saveEnded(keys: readonly string[], saved: boolean): void {
    const at = ++this.clock;
    for (const key of keys) {
      const left = (this.running.get(key) ?? 1) - 1;
      if (left > 0) this.running.set(key, left);
      else this.running.delete(key);
      if (saved) this.savedAt.set(key, at);
      else this.unsaved.add(key);
    }
  }

  loadStarted(): number {
    return ++this.clock;
  }

  // The keys whose shown prompts stand over a list loaded from the load started at `since`.
  keptOver(since: number): Set<string> {
    const kept = new Set([...this.unsaved, ...this.running.keys()]);
    for (const [key, at] of this.savedAt) if (at > since) kept.add(key);
    return kept;
  }
}
