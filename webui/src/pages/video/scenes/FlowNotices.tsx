import { useEffect, useId, useState, type ReactNode } from "react";
import { Link } from "react-router";
import { useT } from "../../../lib/i18n";
import { Button, cardClass, cx, Modal, TextArea } from "../../../lib/ui";

// Image generation and animation have no engine to choose yet: the notices say so and lead to
// the settings.
function Notice({ title, line, action }: { title: string; line: string; action?: ReactNode }) {
  const t = useT();
  return (
    <section className={cx(cardClass, "flex flex-col gap-2 p-4")}>
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h3 className="text-sm font-semibold text-gray-800 dark:text-white/90">{title}</h3>
        {action}
      </div>
      <p className="text-sm text-gray-500 dark:text-gray-400">
        {line}{" "}
        <Link to="/settings" className="font-medium text-brand-500 hover:text-brand-600 dark:text-brand-400">
          {t("flow.changeSettings")}
        </Link>
      </p>
    </section>
  );
}

export function ImagePromptsNotice({ promptsText }: { promptsText: string }) {
  const t = useT();
  const [open, setOpen] = useState(false);
  return (
    <>
      <Notice
        title={t("flow.titleImages", { engine: t("imageGen.engineNone") })}
        line={t("flow.imagesDisabled")}
        action={
          <Button type="button" variant="secondary" disabled={!promptsText} onClick={() => setOpen(true)}>
            {t("flow.imagePrompts")}
          </Button>
        }
      />
      {open && <ImagePromptsDialog text={promptsText} onClose={() => setOpen(false)} />}
    </>
  );
}

export function AnimationNotice() {
  const t = useT();
  return (
    <Notice title={t("flow.titleAnimation", { engine: t("imageGen.animationNone") })} line={t("flow.animationDisabled")} />
  );
}

const COPIED_FOR_MS = 2000;

export function ImagePromptsDialog({ text, onClose }: { text: string; onClose: () => void }) {
  const t = useT();
  const headingId = useId();
  const [copied, setCopied] = useState(false);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_FOR_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const copy = () => {
    // A refused write (no clipboard, no permission) leaves the button as it was.
    Promise.resolve()
      .then(() => navigator.clipboard.writeText(text))
      .then(
        () => setCopied(true),
        () => {},
      );
  };

  return (
    <Modal onClose={onClose} labelledBy={headingId} className="max-w-3xl p-6 sm:p-8">
      <h2 id={headingId} className="pr-12 text-lg font-semibold text-gray-800 dark:text-white/90">
        {t("flow.imagePrompts")}
      </h2>
      <TextArea readOnly rows={20} value={text} aria-labelledby={headingId} className="mt-4" />
      <div className="mt-4 flex justify-end">
        <Button type="button" variant="secondary" onClick={copy}>
          {t(copied ? "flow.copied" : "flow.copy")}
        </Button>
      </div>
    </Modal>
  );
}
