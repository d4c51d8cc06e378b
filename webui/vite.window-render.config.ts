// The render module as one ES module that a page script of the real window imports; the
// shipped build neither emits nor embeds it.
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

export default defineConfig({
  publicDir: false,
  // Library builds leave this to their user; the page has no `process`.
  define: { "process.env.NODE_ENV": JSON.stringify("production") },
  build: {
    emptyOutDir: true,
    minify: false,
    lib: { entry: fileURLToPath(new URL("src/harness/window-render.ts", import.meta.url)), formats: ["es"], fileName: () => "window-render.js" },
    rolldownOptions: { output: { codeSplitting: false } },
  },
});
