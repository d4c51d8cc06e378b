// Where the subtitle list scrolls while playing: once the playing row has left the view, its top
// goes a third of the list's height below the list's top; null while it is in view.
export function followScrollTop(rowTop: number, rowHeight: number, scrollTop: number, viewHeight: number): number | null {
  if (rowTop >= scrollTop && rowTop + rowHeight <= scrollTop + viewHeight) return null;
  return Math.max(0, rowTop - viewHeight / 3);
}
