import { useEffect, useRef, useState, type PointerEvent } from "react";

// The cards follow the pointer rather than the web view's drag and drop: in the window host a
// drag that starts in the page never ends (no drop, no dragend), and desktop drops belong to
// the host's own drop target anyway.
const startDistance = 6;

export interface CardDrag {
  draggedId: string | null;
  onPointerDown: (event: PointerEvent, id: string) => void;
}

// onOver(draggedId, overId) as the pointer crosses another card; onEnd() when the button is
// released, wherever that is.
export function useCardDrag(onOver: (draggedId: string, overId: string) => void, onEnd: () => void): CardDrag {
  const [draggedId, setDraggedId] = useState<string | null>(null);
  const handlers = useRef({ onOver, onEnd });
  useEffect(() => {
    handlers.current = { onOver, onEnd };
  }, [onOver, onEnd]);
  const stop = useRef<(() => void) | null>(null);
  useEffect(() => () => stop.current?.(), []);

  const onPointerDown = (event: PointerEvent, id: string) => {
    if (event.button !== 0 || !event.isPrimary) return;
    stop.current?.();
    const { pointerId, clientX: startX, clientY: startY } = event;
    let dragging = false;

    const move = (moved: globalThis.PointerEvent) => {
      if (moved.pointerId !== pointerId) return;
      if (!dragging) {
        if (Math.hypot(moved.clientX - startX, moved.clientY - startY) < startDistance) return;
        dragging = true;
        setDraggedId(id);
      }
      moved.preventDefault();
      const over = document.elementFromPoint(moved.clientX, moved.clientY)?.closest<HTMLElement>("[data-channel-id]");
      const overId = over?.dataset.channelId;
      if (overId && overId !== id) handlers.current.onOver(id, overId);
    };
    // The click that ends a drag is not a click on the link under it.
    const swallowClick = (click: MouseEvent) => {
      click.preventDefault();
      click.stopPropagation();
    };
    const end = (ended: globalThis.PointerEvent) => {
      if (ended.pointerId !== pointerId) return;
      stop.current?.();
      if (!dragging) return;
      setDraggedId(null);
      window.addEventListener("click", swallowClick, { capture: true, once: true });
      setTimeout(() => window.removeEventListener("click", swallowClick, { capture: true }), 0);
      handlers.current.onEnd();
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", end);
    window.addEventListener("pointercancel", end);
    stop.current = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", end);
      window.removeEventListener("pointercancel", end);
      stop.current = null;
    };
  };

  return { draggedId, onPointerDown };
}
