// The class joiner of the whole interface.
export function cx(...values: Array<string | false | null | undefined | 0>): string {
  return values.filter(Boolean).join(" ");
}
