import type { ReactNode } from "react";
import type { PlaybackClock } from "../scene/clock";
import type { SceneData } from "../scene/renderer";

export interface RenderedFile {
  id: string;
  name: string;
  url: string;
}

export interface RenderPanelProps {
  apiUrl: string;
  clock: PlaybackClock;
  data: SceneData;
  duration: number;
  loaded: boolean;
  onRendered(file: RenderedFile): void;
}

// Stands in until the render module lands; the editor only needs its place and properties.
export const RenderPanel: (props: RenderPanelProps) => ReactNode = () => (
    <p data-render-panel="" className="text-sm text-gray-500 dark:text-gray-400">
      Editor: placeholder render panel.
    </p>
);
