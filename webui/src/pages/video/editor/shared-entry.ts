// The release of one user's hold on an entry that several users share. Calling it again does
// nothing, so a user let go twice never takes another's share; `whenUnused` runs once the
// last user has let go.
export function releaseOnce(entry: { users: number }, whenUnused?: () => void): () => void {
  let released = false;
  return () => {
    if (released) return;
    released = true;
    entry.users -= 1;
    if (entry.users <= 0) whenUnused?.();
  };
}
