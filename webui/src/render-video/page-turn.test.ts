import { expect, it } from "vitest";
import { pageTurns } from "./page-turn";

it("gives the page a turn only once the budget has passed since its last turn", async () => {
  let clock = 0;
  const given: number[] = [];
  const due = pageTurns(20, () => clock, async () => {
    given.push(clock);
    clock += 2;
  });
  for (const step of [5, 10, 4, 1, 25, 19, 3]) {
    clock += step;
    await due();
  }
  // 20 ms passes at 20 (turn ends at 22), then at 47 (ends 49), then at 71.
  expect(given).toEqual([20, 47, 71]);
});
