/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

// The build's output folder is chosen by the caller (`npm run build -- --outDir <dir>`).
export default defineConfig({
  base: "/",
  plugins: [react(), tailwindcss()],
  build: { chunkSizeWarningLimit: 2048 },
  // The catalogues live beside the interface, in ../i18n.
  server: { fs: { allow: [".."] } },
  test: {
    environment: "happy-dom",
    include: ["src/**/*.test.{ts,tsx}"],
    setupFiles: ["src/test/setup.ts"],
    // The machine is shared with other builds: a test that handles many megabytes must not
    // fail for taking longer than the default 5 seconds there.
    testTimeout: 30_000,
  },
});
