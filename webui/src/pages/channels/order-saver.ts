import { sameOrder } from "./card-order";

// Sends one order at a time: a drag during a save waits, and only the newest waiting order
// goes next, so an older order can never land after a newer one.
export interface OrderSaverEvents {
  // The backend holds `ids` now.
  stored(ids: readonly string[]): void;
  // A save failed: what the backend still holds, and why; any waiting order is dropped.
  failed(stored: readonly string[], message: string): void;
}

export type SendOrder = (ids: readonly string[]) => Promise<void>;

export class OrderSaver {
  private storedIds: readonly string[];
  private sending: readonly string[] | null = null;
  private waiting: readonly string[] | null = null;

  constructor(
    stored: readonly string[],
    private readonly send: SendOrder,
    private readonly events: OrderSaverEvents,
  ) {
    this.storedIds = stored;
  }

  get stored(): readonly string[] {
    return this.storedIds;
  }

  // The backend's order as loaded again.
  reset(stored: readonly string[]): void {
    this.storedIds = stored;
  }

  // The order a new one is compared with: the newest one sent or waiting.
  private get newest(): readonly string[] {
    return this.waiting ?? this.sending ?? this.storedIds;
  }

  // True when the order differs from the newest one and is sent or queued.
  save(ids: readonly string[]): boolean {
    if (sameOrder(ids, this.newest)) return false;
    if (this.sending) this.waiting = ids;
    else void this.run(ids);
    return true;
  }

  private async run(ids: readonly string[]): Promise<void> {
    this.sending = ids;
    try {
      await this.send(ids);
    } catch (error) {
      this.sending = null;
      this.waiting = null;
      this.events.failed(this.storedIds, error instanceof Error ? error.message : String(error));
      return;
    }
    this.sending = null;
    this.storedIds = ids;
    this.events.stored(ids);
    const next = this.waiting;
    this.waiting = null;
    if (next && !sameOrder(next, this.storedIds)) await this.run(next);
  }
}
