import type { ImageRecord } from "../records";

export interface ScenesPanelProps {
  videoApiUrl: string;
  imagesApiUrl: string;
  active: boolean;
  reloadKey: string;
  onImagesChange: (images: ImageRecord[]) => void;
}

// Stands in for the scenes step until it is built.
export function ScenesPanel(props: ScenesPanelProps) {
  void props;
  return null;
}
