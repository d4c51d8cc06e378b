// What a paste would make of a text field with no length limit: the pasted text in place of
// the selection, its line breaks as a text field keeps them.
export function uncutPaste(value: string, start: number, end: number, pasted: string): string {
  return value.slice(0, start) + pasted.replace(/\r\n?/g, "\n") + value.slice(end);
}
