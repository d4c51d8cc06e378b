import { useT } from "../../../lib/i18n";
import { Button } from "../../../lib/ui";
import { canCut, commitFrom, commitTo, cutFields, type CutMarks } from "./cut-marks";
import { TimeField } from "./TimeField";

export interface CutBarProps {
  marks: CutMarks | null;
  duration: number;
  onChange: (marks: CutMarks) => void;
  onCut: () => void;
  onCancel: () => void;
}

export function CutBar({ marks, duration, onChange, onCut, onCancel }: CutBarProps) {
  const t = useT();
  const fields = cutFields(marks);
  return (
    <div className="flex flex-wrap items-center gap-3 rounded-xl border border-error-200 bg-error-50/60 px-3 py-2 dark:border-error-500/30 dark:bg-error-500/10">
      <TimeField
        label={t("editor.cutFrom")}
        value={fields.from}
        duration={duration}
        onCommit={(value) => onChange(commitFrom(marks, value))}
      />
      <TimeField
        label={t("editor.cutTo")}
        value={fields.to}
        duration={duration}
        onCommit={(value) => onChange(commitTo(marks, value))}
      />
      <Button type="button" variant="danger" disabled={!canCut(marks)} title={t("editor.cutKey")} onClick={onCut}>
        {t("editor.cut")}
      </Button>
      <Button type="button" variant="ghost" onClick={onCancel}>
        {t("common.cancel")}
      </Button>
    </div>
  );
}
