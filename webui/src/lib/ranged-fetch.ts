// Media containers are read through Mediabunny, which asks for open ranges ("bytes=N-") and drops
// the answer once it has what it needs; an answer that streams on still carries the rest of the
// file. Every read here asks for a bounded range instead, and Mediabunny asks again where one
// ends, so learning a long render's length or its first frame reads only those parts of it.
export const rangeStep = 1024 * 1024;

const openRange = /^bytes=(\d+)-$/;

export const boundedRangeFetch: typeof fetch = (input, init) => {
  const headers = new Headers(init?.headers);
  const open = openRange.exec(headers.get("Range") ?? "");
  if (open) {
    const from = Number(open[1]);
    headers.set("Range", `bytes=${from}-${from + rangeStep - 1}`);
  }
  return fetch(input, { ...init, headers });
};
