import { useEffect, useState } from "react";
import { useT } from "../../../lib/i18n";
import { Button, TextArea } from "../../../lib/ui";

const COPIED_FOR_MS = 2000;

export function PromptCopyBox({ text }: { text: string }) {
  const t = useT();
  const [copiedAt, setCopiedAt] = useState<number | null>(null);

  useEffect(() => {
    if (copiedAt === null) return;
    const timer = setTimeout(() => setCopiedAt(null), COPIED_FOR_MS);
    return () => clearTimeout(timer);
  }, [copiedAt]);

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      setCopiedAt(Date.now());
    } catch {
      // A refused write leaves everything as it was.
    }
  };

  return (
    <div className="flex flex-col gap-3">
      <TextArea aria-label={t("generation.textLabel")} value={text} readOnly disabled rows={16} />
      <div>
        <Button type="button" variant="secondary" onClick={() => void copy()}>
          {copiedAt === null ? t("generation.copy") : t("generation.copied")}
        </Button>
      </div>
    </div>
  );
}
