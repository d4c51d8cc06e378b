import { useCallback, useEffect, type RefObject } from "react";
import { useBlocker, type BlockerFunction } from "react-router";
import { closeWindow, onCloseRequest } from "../../lib/host";
import { t } from "../../lib/i18n";
import { useConfirm } from "../../lib/ui";

// The page's one guard (the router asks only the last blocker): leaving for another path with
// unsaved changes asks first, and so does closing or reloading the window.
export function useLeaveGuard(hasUnsavedChanges: RefObject<() => boolean>): void {
  const confirm = useConfirm();
  const shouldBlock = useCallback<BlockerFunction>(
    ({ currentLocation, nextLocation }) =>
      currentLocation.pathname !== nextLocation.pathname && hasUnsavedChanges.current(),
    [hasUnsavedChanges],
  );
  const blocker = useBlocker(shouldBlock);

  useEffect(() => {
    if (blocker.state !== "blocked") return;
    void confirm(t("video.leaveConfirm")).then((leave) => (leave ? blocker.proceed() : blocker.reset()));
  }, [blocker, confirm]);

  useEffect(() => {
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      if (!hasUnsavedChanges.current()) return;
      event.preventDefault();
      event.returnValue = "";
    };
    window.addEventListener("beforeunload", onBeforeUnload);
    const stopCloseRequests = onCloseRequest(() => {
      if (!hasUnsavedChanges.current()) return closeWindow();
      void confirm(t("video.leaveConfirm")).then((leave) => leave && closeWindow());
    });
    return () => {
      window.removeEventListener("beforeunload", onBeforeUnload);
      stopCloseRequests();
    };
  }, [hasUnsavedChanges, confirm]);
}
