// Median wall time of a few runs, printed beside the limit as a ratio (below 1 is within it).
export function measure(label: string, limitMs: number, run: () => unknown, runs = 9): number {
  run();
  const times: number[] = [];
  for (let i = 0; i < runs; i += 1) {
    const start = performance.now();
    run();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  report(label, median, limitMs);
  return median;
}

export function report(label: string, ms: number, limitMs: number): void {
  console.log(`${label}: ${ms.toFixed(2)} ms, limit ${limitMs} ms, ratio ${(ms / limitMs).toFixed(3)}`);
}
