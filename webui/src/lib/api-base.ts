import { hostApiBase } from "./host";

// The backend's base address, as the window host forms it for an empty path on its `api` scheme.
export const API = hostApiBase().replace(/\/+$/, "");
