// A video file's small picture at 0.1 seconds, read through ranged requests: a long render is
// never fetched whole for it. Made once per address for the life of the page, two at a time.
import { CanvasSink } from "mediabunny";
import { backendInput } from "../../../lib/media-input";
import { backgroundQueue } from "./background";

const thumbnailTime = 0.1;
const readLimitBytes = 4 * 1024 * 1024;
const made = new Map<string, Promise<string | null>>();
const queued = backgroundQueue(2);

async function make(address: string, width: number, height: number): Promise<string | null> {
  const input = backendInput(address, readLimitBytes);
  try {
    const track = await input.getPrimaryVideoTrack();
    if (!track || !(await track.canDecode())) return null;
    const sink = new CanvasSink(track, { width, height, fit: "cover" });
    const frame = (await sink.getCanvas(thumbnailTime)) ?? (await sink.getCanvas(await track.getFirstTimestamp()));
    if (!frame) return null;
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    canvas.getContext("2d")?.drawImage(frame.canvas, 0, 0);
    return canvas.toDataURL("image/jpeg", 0.8);
  } catch {
    return null;
  } finally {
    input.dispose();
  }
}

export function videoThumbnail(address: string, width: number, height: number): Promise<string | null> {
  const key = `${width}x${height} ${address}`;
  let thumbnail = made.get(key);
  if (!thumbnail) {
    thumbnail = queued(() => make(address, width, height));
    made.set(key, thumbnail);
  }
  return thumbnail;
}
