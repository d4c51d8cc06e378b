import { useId, useState } from "react";
import { scenePromptMax, scenePromptRowsMax, type ScenePrompt } from "../../lib/elevenlabs";
import { currentLocale, useT } from "../../lib/i18n";
import { Button, CollapsibleSection, ignoreEnter, Input, SymbolButton, TextArea } from "../../lib/ui";

interface Row extends ScenePrompt {
  rowKey: number;
}

const rowsOf = (prompts: readonly ScenePrompt[]): Row[] =>
  prompts.map(({ id, name, prompt }, index) => ({ id, name, prompt, rowKey: index }));
const idsOf = (prompts: readonly ScenePrompt[]) => prompts.map((prompt) => prompt.id).join(",");

// The rows are rebuilt from the loaded prompts only when their ids change (a save gave new
// rows their ids); otherwise they stay as the user left them. The section stays as it was.
export function ScenePromptList({ initial }: { initial: readonly ScenePrompt[] }) {
  const t = useT();
  const [loadedIds, setLoadedIds] = useState(() => idsOf(initial));
  const [nextKey, setNextKey] = useState(initial.length);
  const [rows, setRows] = useState<Row[]>(() => rowsOf(initial));
  if (idsOf(initial) !== loadedIds) {
    setLoadedIds(idsOf(initial));
    setRows(rowsOf(initial));
    setNextKey(initial.length);
  }
  const filled = rows.filter((row) => row.name.trim() || row.prompt.trim()).length;
  const field = JSON.stringify(rows.map(({ id, name, prompt }) => ({ id, name, prompt })));

  const add = () => {
    setRows((current) => [...current, { id: "", name: "", prompt: "", rowKey: nextKey }]);
    setNextKey((value) => value + 1);
  };
  const change = (rowKey: number, patch: Partial<ScenePrompt>) =>
    setRows((current) => current.map((row) => (row.rowKey === rowKey ? { ...row, ...patch } : row)));
  const remove = (rowKey: number) => setRows((current) => current.filter((row) => row.rowKey !== rowKey));

  return (
    <CollapsibleSection
      title={t("channelSettings.scenesPrompts")}
      description={
        filled > 0 ? t("channelSettings.scenesPromptsCount", { count: filled }) : t("channelSettings.scenesPromptsHint")
      }
    >
      <input type="hidden" name="scenesGenerationPrompts" value={field} />
      <div className="space-y-4">
        {rows.length === 0 && (
          <p className="text-sm text-gray-500 dark:text-gray-400">{t("channelSettings.scenesPromptsEmpty")}</p>
        )}
        {rows.map((row) => (
          <ScenePromptRow
            key={row.rowKey}
            row={row}
            onChange={(patch) => change(row.rowKey, patch)}
            onRemove={() => remove(row.rowKey)}
          />
        ))}
        <Button type="button" variant="secondary" disabled={rows.length >= scenePromptRowsMax} onClick={add}>
          {t("channelSettings.scenesPromptAdd")}
        </Button>
      </div>
    </CollapsibleSection>
  );
}

function ScenePromptRow({
  row,
  onChange,
  onRemove,
}: {
  row: ScenePrompt;
  onChange: (patch: Partial<ScenePrompt>) => void;
  onRemove: () => void;
}) {
  const t = useT();
  const nameId = useId();
  return (
    <div className="space-y-3 rounded-xl border border-gray-200 p-4 dark:border-gray-800">
      <div>
        <label htmlFor={nameId} className="mb-1.5 block text-sm font-medium text-gray-700 dark:text-gray-400">
          {t("channelSettings.scenesPromptName")}
        </label>
        <div className="flex gap-3">
          <Input
            id={nameId}
            className="min-w-0 flex-1"
            value={row.name}
            maxLength={100}
            placeholder={t("channelSettings.scenesPromptNamePlaceholder")}
            onChange={(event) => onChange({ name: event.target.value })}
            onKeyDown={ignoreEnter}
          />
          <SymbolButton variant="danger" label={t("channelSettings.scenesPromptRemove")} symbol="✕" onClick={onRemove} />
        </div>
      </div>
      <TextArea
        label={t("channelSettings.scenesPromptText")}
        rows={8}
        value={row.prompt}
        maxLength={scenePromptMax}
        hint={t("channelSettings.scenesPromptTextHint", { max: new Intl.NumberFormat(currentLocale()).format(scenePromptMax) })}
        onChange={(event) => onChange({ prompt: event.target.value })}
      />
    </div>
  );
}
