import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { useSettled } from "./settled";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

it("follows a value once it has stopped changing for the delay", () => {
  const { result, rerender } = renderHook(({ value }) => useSettled(value, 300), { initialProps: { value: "a" } });
  expect(result.current).toBe("a");
  for (const value of ["ab", "abc", "abcd"]) {
    rerender({ value });
    act(() => void vi.advanceTimersByTime(200));
  }
  expect(result.current).toBe("a");
  act(() => void vi.advanceTimersByTime(100));
  expect(result.current).toBe("abcd");
});
