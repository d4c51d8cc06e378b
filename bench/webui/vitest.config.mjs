// Benchmarks of the interface's modules, run by hand from webui/:
//   npx vitest run --config ../bench/webui/vitest.config.mjs [name]
import { fileURLToPath } from "node:url";

const webui = fileURLToPath(new URL("../../webui", import.meta.url));

// A plain object: this folder has no node_modules of its own to import vitest's helpers from.
export default {
  root: webui,
  server: { fs: { allow: [".."] } },
  test: {
    dir: fileURLToPath(new URL(".", import.meta.url)),
    include: ["**/*.bench.ts"],
    environment: "happy-dom",
    setupFiles: [`${webui}/src/test/setup.ts`],
    globals: true,
    testTimeout: 600_000,
  },
};
