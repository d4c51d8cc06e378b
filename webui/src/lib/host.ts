// The one place that touches the window host's object; everything else asks through here.

export interface MorvaneHost {
  label: string;
  apiBase: string;
  // The names of the machine's hardware H.264 encoders, as the host's media stack lists them.
  hardwareEncoders?: readonly string[];
  invoke(operation: string, args: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    morvaneHost?: MorvaneHost;
  }
}

const DEFAULT_API_BASE = "api://localhost";

function host(): MorvaneHost | undefined {
  return typeof window === "undefined" ? undefined : window.morvaneHost;
}

export function hostLabel(): string {
  return host()?.label ?? "main";
}

export function hostApiBase(): string {
  return host()?.apiBase ?? DEFAULT_API_BASE;
}

export function hostHardwareEncoders(): readonly string[] {
  const listed = host()?.hardwareEncoders;
  return Array.isArray(listed) ? listed.filter((name): name is string => typeof name === "string") : [];
}

function invoke(operation: string, args: Record<string, unknown>): Promise<unknown> {
  const current = host();
  if (!current) return Promise.reject(new Error("no window host"));
  try {
    return Promise.resolve(current.invoke(operation, args));
  } catch (error) {
    return Promise.reject(error);
  }
}

export interface SaveFilter {
  name: string;
  extensions: string[];
}

export async function chooseFolder(title: string, defaultPath?: string): Promise<string | null> {
  const args: Record<string, unknown> = { title };
  if (defaultPath) args.defaultPath = defaultPath;
  const result = await invoke("chooseFolder", args);
  return typeof result === "string" ? result : null;
}

export async function chooseSavePath(defaultPath: string, filters?: SaveFilter[]): Promise<string | null> {
  const args: Record<string, unknown> = { defaultPath };
  if (filters) args.filters = filters;
  const result = await invoke("chooseSavePath", args);
  return typeof result === "string" ? result : null;
}

// Fire and forget: a refusal (an address outside the host's scope) is not the page's concern.
export function openAddress(url: string): void {
  invoke("openAddress", { url }).catch(() => {});
}

export function closeWindow(): void {
  invoke("closeWindow", { label: hostLabel() }).catch(() => {});
}

// The host sends this when the window is asked to close while the page cancels its
// before-unload event: the page asks the user and closes the window itself, or stays.
export function onCloseRequest(listener: () => void): () => void {
  window.addEventListener("morvane-close-request", listener);
  return () => window.removeEventListener("morvane-close-request", listener);
}
