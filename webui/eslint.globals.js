// Node's globals for the harness scripts, listed here rather than pulled from another package.
export default {
  node: {
    process: "readonly",
    console: "readonly",
    Buffer: "readonly",
    URL: "readonly",
    setTimeout: "readonly",
    clearTimeout: "readonly",
    TextEncoder: "readonly",
    TextDecoder: "readonly",
    window: "readonly",
    document: "readonly",
    localStorage: "readonly",
  },
};
