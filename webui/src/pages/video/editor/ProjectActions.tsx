import { useT } from "../../../lib/i18n";
import { Button } from "../../../lib/ui";
import type { SaveStatus } from "./editor-edits";

export interface ProjectActionsProps {
  loaded: boolean;
  unsaved: boolean;
  saveStatus: SaveStatus;
  onAddText: () => void;
  onReset: () => void;
  onSave: () => void;
}

// Beside the transport: a text at the playhead, the fresh layout, the save and its mark.
export function ProjectActions({ loaded, unsaved, saveStatus, onAddText, onReset, onSave }: ProjectActionsProps) {
  const t = useT();
  return (
    <>
      <Button type="button" variant="secondary" disabled={!loaded} onClick={onAddText}>
        {t("editor.addText")}
      </Button>
      <Button type="button" variant="ghost" disabled={!loaded} onClick={onReset}>
        {t("editor.autoLayout")}
      </Button>
      <Button type="button" disabled={!loaded || !unsaved} pending={saveStatus === "saving"} onClick={onSave}>
        {t("editor.saveProject")}
      </Button>
      {unsaved ? (
        <span className="text-sm text-warning-600 dark:text-warning-500">{t("editor.unsaved")}</span>
      ) : saveStatus === "saved" ? (
        <span className="text-sm text-success-600 dark:text-success-500">{t("editor.saved")}</span>
      ) : null}
    </>
  );
}
