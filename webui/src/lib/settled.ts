import { useEffect, useState } from "react";

// A value that follows `value` once it has stopped changing for `delay` ms: what a hidden view
// derives from a text being typed is worked out at a pause, not at every keystroke.
export function useSettled<T>(value: T, delay = 300): T {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    if (Object.is(settled, value)) return;
    const timer = setTimeout(() => setSettled(value), delay);
    return () => clearTimeout(timer);
  }, [value, settled, delay]);
  return settled;
}
