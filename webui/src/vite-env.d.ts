/// <reference types="vite/client" />

// Set by the program's build; unset in a plain interface build.
interface ImportMetaEnv {
  readonly VITE_SUPPORT_ADDRESS?: string;
  readonly VITE_COMMUNITY_ADDRESS?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
