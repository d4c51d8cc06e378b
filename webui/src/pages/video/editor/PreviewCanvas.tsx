import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { mountPreviewStage, type PreviewInput, type PreviewStage } from "./preview-stage";

// The scene's data in output time, as the renderer draws it.
export interface PreviewCanvasProps extends PreviewInput {
  active: boolean;
}

// The project at the playhead on a 1920 × 1080 stage; a clip picked in it can be dragged.
export function PreviewCanvas(props: PreviewCanvasProps) {
  const holder = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
  });
  const [stage, setStage] = useState<PreviewStage | null>(null);

  useEffect(() => mountPreviewStage(holder.current!, latest, setStage), []);

  useEffect(() => {
    if (!stage) return;
    if (props.active) stage.show();
    else stage.hide();
  }, [stage, props.active]);

  return <div ref={holder} data-preview="" className="aspect-video w-full overflow-hidden rounded-xl bg-black" />;
}
