import { cleanup } from "@testing-library/react";
import { afterEach, vi } from "vitest";

// The window host's object, as the host defines it before any script runs.
window.morvaneHost = {
  label: "main",
  apiBase: "http://api.test/",
  invoke: vi.fn(() => Promise.resolve(null)),
};

afterEach(() => {
  cleanup();
});
