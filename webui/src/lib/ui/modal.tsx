import { useEffect, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useT } from "../i18n";
import { CloseIcon } from "../tailadmin-icons";
import { cx } from "./cx";

export interface ModalProps {
  onClose: () => void;
  labelledBy: string;
  className?: string;
  children?: ReactNode;
}

export function Modal({ onClose, labelledBy, className, children }: ModalProps) {
  const t = useT();
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  }, [onClose]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") closeRef.current();
    };
    document.addEventListener("keydown", onKey);
    const previousOverflow = document.body.style.overflow;
    document.body.style.overflow = "hidden";
    return () => {
      document.removeEventListener("keydown", onKey);
      document.body.style.overflow = previousOverflow;
    };
  }, []);

  return createPortal(
    <div className="fixed inset-0 z-99999 overflow-y-auto">
      <div className="fixed inset-0 bg-gray-400/50 backdrop-blur-[32px]" onClick={() => closeRef.current()} />
      <div className="pointer-events-none relative flex min-h-full items-center justify-center p-4">
        <div
          role="dialog"
          aria-modal="true"
          aria-labelledby={labelledBy}
          className={cx("pointer-events-auto relative w-full rounded-3xl bg-white dark:bg-gray-900", className)}
        >
          <button
            type="button"
            aria-label={t("common.close")}
            onClick={() => closeRef.current()}
            className="absolute top-3 right-3 z-1 flex size-9.5 items-center justify-center rounded-full bg-gray-100 text-gray-400 hover:bg-gray-200 hover:text-gray-700 sm:top-6 sm:right-6 sm:size-11 dark:bg-gray-800 dark:text-gray-400 dark:hover:bg-gray-700 dark:hover:text-white"
          >
            <CloseIcon className="size-5 sm:size-6" />
          </button>
          {children}
        </div>
      </div>
    </div>,
    document.body,
  );
}
