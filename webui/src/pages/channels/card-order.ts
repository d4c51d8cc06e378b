// The card move of the channel list: the dragged card takes the hovered card's place, both
// counted in the whole list, hidden cards included.
export function moveCard<T extends { id: string }>(cards: readonly T[], draggedId: string, overId: string): readonly T[] {
  const from = cards.findIndex((card) => card.id === draggedId);
  const to = cards.findIndex((card) => card.id === overId);
  if (from < 0 || to < 0 || from === to) return cards;
  const moved = [...cards];
  const [dragged] = moved.splice(from, 1);
  moved.splice(to, 0, dragged);
  return moved;
}

export function sameOrder(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((id, index) => id === b[index]);
}
