// The export: the render panel, which loads the render module itself at the first render.
export { RenderPanel, type RenderPanelProps } from "./RenderPanel";
export type { RenderedFile } from "./upload-writer";
