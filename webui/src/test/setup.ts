import { cleanup, configure } from "@testing-library/react";
import { afterEach, vi } from "vitest";

// The window host's object, as the host defines it before any script runs.
window.morvaneHost = {
  label: "main",
  apiBase: "http://api.test/",
  invoke: vi.fn(() => Promise.resolve(null)),
};

// Waits end as soon as their condition holds; the limit only has to outlast a busy machine.
configure({ asyncUtilTimeout: 10_000 });

afterEach(() => {
  cleanup();
});
