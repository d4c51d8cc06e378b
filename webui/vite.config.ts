/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

// The build's output folder is chosen by the caller (`npm run build -- --outDir <dir>`).
export default defineConfig({
  base: "/",
  plugins: [react(), tailwindcss()],
  build: {
    chunkSizeWarningLimit: 2048,
    // Fonts stay files, served with their own type, rather than data addresses in the style sheet.
    assetsInlineLimit: (file) => (file.endsWith(".woff2") ? false : undefined),
  },
  // The catalogues live beside the interface, in ../i18n.
  server: { fs: { allow: [".."] } },
  test: {
    environment: "happy-dom",
    setupFiles: ["src/test/setup.ts"],
    // A limit that catches a hang, not a slow machine: loading a module afresh can take seconds
    // while other builds run.
    testTimeout: 30_000,
    hookTimeout: 30_000,
    projects: [
      { extends: true, test: { name: "unit", include: ["src/**/*.test.{ts,tsx}"], exclude: ["src/**/*.tz.test.{ts,tsx}"] } },
      // Local-time rules, in a zone with summer time: *.tz.test files.
      { extends: true, test: { name: "kyiv", include: ["src/**/*.tz.test.{ts,tsx}"], env: { TZ: "Europe/Kyiv" } } },
    ],
  },
});
