// The preview's video clips: a video element over the file's shared blob: copy, shown through a
// PixiJS video texture that is updated after every completed seek.
import { Texture, VideoSource as PixiVideoSource } from "pixi.js";
import { syncMediaElement } from "../../../scene/clock";
import type { EditorFile, MediaClip } from "../../../scene/project";
import type { VideoSource } from "../../../scene/renderer";
import { attachMedia } from "./media-blobs";

export function previewVideo(_clip: MediaClip, file: EditorFile): VideoSource {
  const element = document.createElement("video");
  element.preload = "auto";
  element.playsInline = true;
  element.crossOrigin = "anonymous";
  const source = new PixiVideoSource({ resource: element, autoPlay: false, autoLoad: true });
  const texture = new Texture({ source });
  const onSeeked = () => source.update();
  element.addEventListener("seeked", onSeeked);
  const detach = attachMedia(element, file.url);
  return {
    texture,
    sync: (clip, time, playing) => syncMediaElement(element, clip, time, playing),
    pause: () => element.pause(),
    destroy: () => {
      element.removeEventListener("seeked", onSeeked);
      detach();
      texture.destroy(true);
    },
  };
}
