import type { ImageRecord } from "../records";

export interface ImageGalleryProps {
  apiUrl: string;
  initialImages: ImageRecord[];
  onImagesChange: (images: ImageRecord[]) => void;
}

// Stands in for the images step until it is built.
export function ImageGallery(props: ImageGalleryProps) {
  void props;
  return null;
}
