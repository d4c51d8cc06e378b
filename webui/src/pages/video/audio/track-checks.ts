// The checks a chosen or dropped audio file passes before it is sent, in the order the user
// would fix them: extension, browser type, size, contents, then whether it can be read.
import { t } from "../../../lib/i18n";
import { audioExtensions, audioFileLimit, audioFormatsText, formatSize, sniffAudioType } from "../../../lib/transcript";

// The first bytes are enough to tell every audio format apart.
export const SNIFF_BYTES = 64;
const DURATION_TIME_LIMIT_MS = 15_000;

export interface FileFacts {
  name: string;
  type: string;
  size: number;
}

function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot).toLowerCase();
}

// The refusal for a file, or null when it may be sent; `head` is its first bytes.
export function audioFileProblem(file: FileFacts, head: Uint8Array): string | null {
  const { name, type, size } = file;
  if (!(audioExtensions as readonly string[]).includes(extensionOf(name))) {
    return t("audio.badExtension", { name, formats: audioFormatsText() });
  }
  if (type && !type.startsWith("audio/") && type !== "application/ogg") return t("audio.notAudio", { name, type });
  if (size === 0) return t("common.fileEmpty", { name });
  if (size > audioFileLimit) {
    return t("common.fileTooBig", { name, size: formatSize(size), max: formatSize(audioFileLimit) });
  }
  if (!sniffAudioType(head)) return t("audio.badContent", { name });
  return null;
}

// The file's length from its metadata, or null when it gives none; a file the web view cannot
// read at all is refused. A file whose metadata never arrives is sent with no length rather
// than holding up the rest of the batch.
export function readAudioDuration(file: File): Promise<number | null> {
  return new Promise((resolve, reject) => {
    const address = URL.createObjectURL(file);
    const audio = document.createElement("audio");
    const finish = () => {
      clearTimeout(timer);
      audio.onloadedmetadata = null;
      audio.onerror = null;
      audio.removeAttribute("src");
      audio.load();
      URL.revokeObjectURL(address);
    };
    const timer = setTimeout(() => {
      finish();
      resolve(null);
    }, DURATION_TIME_LIMIT_MS);
    audio.onloadedmetadata = () => {
      const { duration } = audio;
      finish();
      resolve(Number.isFinite(duration) && duration > 0 ? duration : null);
    };
    audio.onerror = () => {
      finish();
      reject(new Error(t("audio.unreadable", { name: file.name })));
    };
    audio.preload = "metadata";
    audio.src = address;
  });
}

// Throws the refusal's message; gives the file's length when it passes.
export async function checkAudioFile(file: File): Promise<number | null> {
  const head = new Uint8Array(await file.slice(0, SNIFF_BYTES).arrayBuffer());
  const problem = audioFileProblem(file, head);
  if (problem) throw new Error(problem);
  return readAudioDuration(file);
}
