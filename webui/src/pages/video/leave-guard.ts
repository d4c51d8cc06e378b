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
  // One question at a time: a second close or a repeated block while it is open asks nothing more.
  const asking = useRef(false);
  const shouldBlock = useCallback<BlockerFunction>(
    ({ currentLocation, nextLocation }) => currentLocation.pathname !== nextLocation.pathname && holdsWork(work.current),
    [work],
  );
  const blocker = useBlocker(shouldBlock);

  const askToLeave = useCallback(
    async (leave: () => void, stay: () => void) => {
      if (asking.current) return stay();
      asking.current = true;
      try {
        if (!(await confirm(t("video.leaveConfirm")))) return stay();
        await work.current.runningRender()?.cancel();
        leave();
      } finally {
        asking.current = false;
      }
    },
    [confirm, work],
  );

  useEffect(() => {
    if (blocker.state === "blocked") void askToLeave(blocker.proceed, blocker.reset);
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
      void askToLeave(closeWindow, () => {});
    });
    return () => {
      window.removeEventListener("beforeunload", onBeforeUnload);
      stopCloseRequests();
    };
  }, [work, askToLeave]);
}
