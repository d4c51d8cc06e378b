import { useId } from "react";
import { useT } from "../lib/i18n";
import { Alert, Button, cx, Modal, Spinner } from "../lib/ui";
import { useLegalText, type LegalDoc } from "./legal-text";
import { isLegalHeading, splitLegalText } from "./split-legal-text";

export function LegalDocument({ doc }: { doc: LegalDoc }) {
  const t = useT();
  const text = useLegalText(doc);
  if (text === undefined) {
    return (
      <p className="flex items-center gap-2 text-sm text-gray-500 dark:text-gray-400">
        <Spinner /> {t("legal.loading")}
      </p>
    );
  }
  if (!text) return <Alert>{t("legal.loadFailed")}</Alert>;
  return (
    <div className="custom-scrollbar max-h-[60vh] overflow-auto rounded-xl border border-gray-200 bg-gray-50 p-4 dark:border-gray-800 dark:bg-white/[0.03]">
      {doc === "notices" ? (
        <pre className="font-mono text-[12px] leading-[18px] whitespace-pre text-gray-700 dark:text-gray-300">{text}</pre>
      ) : (
        <div className="space-y-3 font-outfit text-sm leading-relaxed text-gray-700 dark:text-gray-300">
          {splitLegalText(text).map((paragraph, index) => (
            <p
              key={index}
              className={cx(
                "whitespace-pre-line",
                isLegalHeading(paragraph) && "font-semibold text-gray-900 dark:text-white",
              )}
            >
              {paragraph}
            </p>
          ))}
        </div>
      )}
    </div>
  );
}

export function LegalDialog({ doc, onClose }: { doc: LegalDoc; onClose: () => void }) {
  const t = useT();
  const titleId = useId();
  return (
    <Modal onClose={onClose} labelledBy={titleId} className="max-w-4xl p-5 sm:p-8">
      <h2 id={titleId} className="mb-4 pr-12 text-xl font-semibold text-gray-800 dark:text-white/90">
        {doc === "eula" ? t("legal.eula") : t("legal.notices")}
      </h2>
      <LegalDocument doc={doc} />
      <div className="mt-6 flex justify-end">
        <Button type="button" variant="secondary" onClick={onClose}>
          {t("legal.close")}
        </Button>
      </div>
    </Modal>
  );
}
