// One reader per file of the project, shared by its clips' pictures and sound; the first stall
// of any of them is kept here, because the stage swallows its video sources' failures.
import type { Input } from "mediabunny";
import { backendInput } from "../lib/media-input";
import type { EditorFile } from "../scene/project";
import type { StallError } from "./stall";

export class InputCache {
  private readonly inputs = new Map<string, Input>();
  stall: StallError | null = null;

  get(file: EditorFile): Input {
    let input = this.inputs.get(file.key);
    if (!input) {
      input = backendInput(new URL(file.url, location.href));
      this.inputs.set(file.key, input);
    }
    return input;
  }

  // Closes a file's reader; one asked for again afterwards opens anew.
  release(key: string): void {
    this.inputs.get(key)?.dispose();
    this.inputs.delete(key);
  }

  dispose(): void {
    for (const input of this.inputs.values()) input.dispose();
    this.inputs.clear();
  }
}
