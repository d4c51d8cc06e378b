import { useCallback, useEffect, useRef, type RefObject } from "react";
import { useBlocker, type BlockerFunction } from "react-router";
import { closeWindow, onCloseRequest } from "../../lib/host";
import { t } from "../../lib/i18n";
import { useConfirm } from "../../lib/ui";
import type { RunningRender } from "../../render-video/RenderPanel";

// What leaving the page would lose: edits not yet saved, and a render under way.
export interface PageWork {
  hasUnsavedChanges(): boolean;
  runningRender(): RunningRender | null;
}

export const holdsWork = (work: PageWork): boolean => work.hasUnsavedChanges() || work.runningRender() !== null;

// The page's one guard (the router asks only the last blocker): leaving for another path with
// work held asks first, and so does closing or reloading the window. Letting go cancels a
// running render, whose upload is deleted before the page goes.
export function useLeaveGuard(work: RefObject<PageWork>): void {
  const confirm = useConfirm();
  // One question at a time: a close, or a leave that has been asked already, asks nothing more
  // while it is open, and a leave during the close question stays.
  const asking = useRef<"leave" | "close" | null>(null);
  const shouldBlock = useCallback<BlockerFunction>(
    ({ currentLocation, nextLocation }) => currentLocation.pathname !== nextLocation.pathname && holdsWork(work.current),
    [work],
  );
  const blocker = useBlocker(shouldBlock);

  const askToLeave = useCallback(
    async (kind: "leave" | "close", leave: () => void, stay: () => void) => {
      asking.current = kind;
      try {
        if (!(await confirm(t("video.leaveConfirm")))) return stay();
        await work.current.runningRender()?.cancel();
        leave();
      } finally {
        asking.current = null;
      }
    },
    [confirm, work],
  );

  useEffect(() => {
    if (blocker.state !== "blocked" || asking.current === "leave") return;
    if (asking.current === "close") blocker.reset();
    else void askToLeave("leave", blocker.proceed, blocker.reset);
  }, [blocker, askToLeave]);

  useEffect(() => {
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      if (!holdsWork(work.current)) return;
      event.preventDefault();
      event.returnValue = "";
    };
    window.addEventListener("beforeunload", onBeforeUnload);
    const stopCloseRequests = onCloseRequest(() => {
      if (!holdsWork(work.current)) return closeWindow();
      if (!asking.current) void askToLeave("close", closeWindow, () => {});
    });
    return () => {
      window.removeEventListener("beforeunload", onBeforeUnload);
      stopCloseRequests();
    };
  }, [work, askToLeave]);
}
