// The build's two outside addresses, set by the program's build (MORVANE_SUPPORT_ADDRESS,
// MORVANE_COMMUNITY_ADDRESS); the window host admits only secure addresses on these hosts.
// A plain interface build, the unit tests and the browser flows use the same defaults.
export const SUPPORT_URL = import.meta.env.VITE_SUPPORT_ADDRESS || "https://ko-fi.com/morvane";
export const COMMUNITY_URL = import.meta.env.VITE_COMMUNITY_ADDRESS || "https://discord.gg/morvane";
