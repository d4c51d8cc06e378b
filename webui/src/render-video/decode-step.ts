// A decoder step of a clip's file: a failure leaves the clip without picture or sound (the
// render goes on), a stall ends the render.
import { bounded, StallError } from "./stall";

export async function decodeStep<T>(work: Promise<T>, ms: number, fileName: string): Promise<T | null> {
  try {
    return await bounded(work, ms, () => ({ kind: "file", name: fileName }));
  } catch (error) {
    if (error instanceof StallError) throw error;
    return null;
  }
}
