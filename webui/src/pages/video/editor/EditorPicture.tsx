import { usePictureThumbnail } from "./picture-thumbnail";

// A backend picture as a small view of it, shown once its small copy is made; never dragged by
// itself.
export function EditorPicture({ url, className }: { url: string; className: string }) {
  const shown = usePictureThumbnail(url);
  if (!shown) return null;
  return <img src={shown} alt="" crossOrigin="anonymous" decoding="async" draggable={false} className={className} />;
}
