// A backend picture as a small view of it: loaded when near the view and decoded off the page's
// thread, never dragged by itself.
export function EditorPicture({ url, className }: { url: string; className: string }) {
  return <img src={url} alt="" crossOrigin="anonymous" loading="lazy" decoding="async" draggable={false} className={className} />;
}
