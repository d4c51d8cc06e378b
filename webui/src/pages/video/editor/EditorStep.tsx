import { lazy, memo, Suspense } from "react";
import { useT } from "../../../lib/i18n";
import { Spinner } from "../../../lib/ui";
import type { VideoEditorTabProps } from "./VideoEditorTab";

// The editor pulls in the renderer and the encoder: it loads the first time its step is opened.
const VideoEditorTab = lazy(() => import("./VideoEditorTab").then((module) => ({ default: module.VideoEditorTab })));

function EditorLoading() {
  const t = useT();
  return (
    <div className="flex items-center gap-2 py-10 text-sm text-gray-500 dark:text-gray-400">
      <Spinner />
      {t("video.editorLoading")}
    </div>
  );
}

// Empty until the step is first active; mounted from then on, hidden with its panel.
function EditorStepView({ mounted, ...props }: VideoEditorTabProps & { mounted: boolean }) {
  if (!mounted) return null;
  return (
    <Suspense fallback={<EditorLoading />}>
      <VideoEditorTab {...props} />
    </Suspense>
  );
}

// Not drawn again whenever the page is (a keystroke in another step): its props change only with what it shows.
export const EditorStep = memo(EditorStepView);
