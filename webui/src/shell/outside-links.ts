// The build's two outside addresses; the window host admits only secure addresses on these hosts.
export const SUPPORT_URL = "https://ko-fi.com/morvane";
export const COMMUNITY_URL = "https://discord.gg/morvane";
