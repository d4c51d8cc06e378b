// The editor stage's test harness: a page of its own that the shipped build neither emits nor
// embeds (`npm run build:harness -- --outDir <folder>`).
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

export default defineConfig({
  base: "/",
  server: { fs: { allow: [".."] } },
  build: {
    chunkSizeWarningLimit: 4096,
    rollupOptions: { input: fileURLToPath(new URL("editor-harness.html", import.meta.url)) },
  },
});
