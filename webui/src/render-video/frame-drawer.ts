// The page's side of a frame worker: opens it on the project, asks for frames in order and hands
// each one over as it arrives. A frame can be asked for before the last one is taken, so the
// worker draws the next frame while the page hands this one to the encoder.
import { editorFontFamily } from "../scene/draw-rules";
import type { SceneData } from "../scene/renderer";
import type { FontSource, FrameAnswer, FrameParts, FrameRequest } from "./frame-messages";
import FrameWorker from "./frame-worker?worker&inline";
import { StallError, type StallBounds } from "./stall";

export interface DrawnFrame {
  frame: VideoFrame;
  parts: FrameParts;
}

interface Waiting {
  resolve(answer: FrameAnswer): void;
  reject(error: unknown): void;
}

const unquoted = (family: string) => family.trim().replace(/^["']|["']$/g, "");

// The editor typeface's faces as the page's style sheets declare them: the worker has no style
// sheets, and a relative address means nothing there.
export function editorFontSources(): FontSource[] {
  const sources: FontSource[] = [];
  for (const sheet of Array.from(document.styleSheets)) {
    let rules: CSSRuleList;
    try {
      rules = sheet.cssRules;
    } catch {
      continue;
    }
    for (const rule of Array.from(rules)) {
      if (!(rule instanceof CSSFontFaceRule)) continue;
      const family = unquoted(rule.style.getPropertyValue("font-family"));
      if (family !== editorFontFamily[0]) continue;
      const base = sheet.href ?? location.href;
      const source = rule.style
        .getPropertyValue("src")
        .replace(/url\(\s*(["']?)([^"')]+)\1\s*\)/g, (_, _quote, address: string) => `url("${new URL(address, base).href}")`);
      const descriptor = (name: string) => rule.style.getPropertyValue(name) || undefined;
      sources.push({
        family,
        source,
        descriptors: {
          style: descriptor("font-style"),
          weight: descriptor("font-weight"),
          unicodeRange: descriptor("unicode-range"),
          display: "block",
        },
      });
    }
  }
  return sources;
}

// The project as the worker gets it: every file's address absolute.
function absolute(data: SceneData): SceneData {
  const files = new Map([...data.files].map(([key, file]) => [key, { ...file, url: new URL(file.url, location.href).href }]));
  return { ...data, files };
}

function failure(answer: Extract<FrameAnswer, { kind: "failed" }>): Error {
  return answer.stall ? new StallError(answer.stall) : new Error(answer.message);
}

// How long a worker may take to let go of what it holds before it is stopped outright.
const closingMs = 5_000;

export class FrameDrawer {
  private readonly waiting: Waiting[] = [];
  private broken: Error | null = null;
  private closing: Promise<void> | null = null;

  private constructor(private readonly worker: Worker) {
    worker.onmessage = ({ data }: MessageEvent<FrameAnswer>) => {
      const next = this.waiting.shift();
      if (!next) {
        if (data.kind === "frame") data.frame.close();
        else if (data.kind === "failed") this.broken ??= failure(data);
        return;
      }
      if (data.kind === "failed") next.reject(failure(data));
      else next.resolve(data);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      this.broken ??= new Error(event.message || "the frame worker stopped");
      for (const next of this.waiting.splice(0)) next.reject(this.broken);
    };
  }

  static async open(data: SceneData, bounds: StallBounds): Promise<FrameDrawer> {
    const drawer = new FrameDrawer(new FrameWorker());
    try {
      await drawer.ask({ kind: "open", data: absolute(data), bounds: { ...bounds }, fonts: editorFontSources() });
      return drawer;
    } catch (error) {
      await drawer.close();
      throw error;
    }
  }

  private ask(request: FrameRequest): Promise<FrameAnswer> {
    if (this.broken) return Promise.reject(this.broken);
    return new Promise((resolve, reject) => {
      this.waiting.push({ resolve, reject });
      this.worker.postMessage(request);
    });
  }

  async draw(time: number, duration: number): Promise<DrawnFrame> {
    const answer = await this.ask({ kind: "frame", time, duration });
    if (answer.kind !== "frame") throw new Error("the frame worker answered out of turn");
    return answer;
  }

  passed(time: number): void {
    if (!this.broken) this.worker.postMessage({ kind: "passed", time } satisfies FrameRequest);
  }

  // The frames asked for before are answered first; the worker then lets go of its stage and
  // its files and ends on its own, and is stopped only if it does not.
  close(): Promise<void> {
    this.closing ??= (async () => {
      let timer: ReturnType<typeof setTimeout> | undefined;
      const late = new Promise<void>((resolve) => (timer = setTimeout(resolve, closingMs)));
      try {
        await Promise.race([this.ask({ kind: "close" }).catch(() => {}), late]);
      } finally {
        clearTimeout(timer);
        this.broken ??= new Error("the frame worker was closed");
        this.worker.terminate();
        for (const next of this.waiting.splice(0)) next.reject(this.broken);
      }
    })();
    return this.closing;
  }
}
