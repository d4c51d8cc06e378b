import { CHUNK_SIZE } from "../lib/upload";

// A write of the stream target stays inside one CHUNK_SIZE-aligned chunk of the file, so no
// PUT carries more than a chunk.
export function withinOneChunk(position: number, length: number): boolean {
  if (!Number.isSafeInteger(position) || position < 0 || length < 0 || length > CHUNK_SIZE) return false;
  return length === 0 || Math.floor(position / CHUNK_SIZE) === Math.floor((position + length - 1) / CHUNK_SIZE);
}
