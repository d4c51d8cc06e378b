export interface ImageRef {
  id: string;
  url: string;
}

// Lists that show the same files in the same order; a new version of a file changes its url.
export function sameImageList(a: readonly ImageRef[], b: readonly ImageRef[]): boolean {
  return a.length === b.length && a.every((image, i) => image.id === b[i].id && image.url === b[i].url);
}
