import { useState } from "react";
import { useT } from "../../lib/i18n";
import { Button, cx, inputClass, SymbolButton } from "../../lib/ui";
import { SettingsSection } from "./SettingsSection";

export interface ElevenLabsKey {
  id: string;
  name: string;
  key: string;
}

interface Row extends ElevenLabsKey {
  rowKey: number;
}

interface Rows {
  rows: Row[];
  next: number;
}

// The service's keys begin with this.
const KEY_PLACEHOLDER = "sk_…";

// The rows start from `initial`; the page mounts a fresh list whenever the stored ids change.
export function ElevenLabsKeyList({ initial, error }: { initial: ElevenLabsKey[]; error?: string }) {
  const t = useT();
  const [{ rows }, setRows] = useState<Rows>(() => ({
    rows: initial.map(({ id, name, key }, index) => ({ id, name, key, rowKey: index })),
    next: initial.length,
  }));
  const [shown, setShown] = useState<ReadonlySet<number>>(() => new Set());

  const change = (rowKey: number, part: Partial<ElevenLabsKey>) =>
    setRows((state) => ({ ...state, rows: state.rows.map((row) => (row.rowKey === rowKey ? { ...row, ...part } : row)) }));
  const remove = (rowKey: number) =>
    setRows((state) => ({ ...state, rows: state.rows.filter((row) => row.rowKey !== rowKey) }));
  const add = () =>
    setRows((state) => ({ rows: [...state.rows, { id: "", name: "", key: "", rowKey: state.next }], next: state.next + 1 }));
  const toggle = (rowKey: number) =>
    setShown((current) => {
      const toggled = new Set(current);
      if (!toggled.delete(rowKey)) toggled.add(rowKey);
      return toggled;
    });

  return (
    <SettingsSection title={t("settings.elevenLabsTitle")} hint={t("settings.elevenLabsHint")}>
      <input
        type="hidden"
        name="elevenLabsKeys"
        value={JSON.stringify(rows.map(({ id, name, key }) => ({ id, name, key })))}
      />
      {rows.length === 0 && <p className="text-sm text-gray-500 dark:text-gray-400">{t("settings.noKeys")}</p>}
      {rows.map((row) => {
        const visible = shown.has(row.rowKey);
        const toggleLabel = visible ? t("settings.hideKey") : t("settings.showKey");
        return (
          <div key={row.rowKey} className="flex flex-col gap-2 sm:flex-row">
            <input
              type="text"
              value={row.name}
              maxLength={100}
              placeholder={t("settings.keyNamePlaceholder")}
              aria-label={t("settings.keyName")}
              onChange={(event) => change(row.rowKey, { name: event.target.value })}
              className={cx(inputClass, "sm:w-56 sm:shrink-0")}
            />
            <div className="flex min-w-0 flex-1 gap-2">
              <input
                type={visible ? "text" : "password"}
                value={row.key}
                maxLength={200}
                autoComplete="off"
                spellCheck={false}
                autoCapitalize="off"
                placeholder={KEY_PLACEHOLDER}
                aria-label={t("settings.keyValue")}
                onChange={(event) => change(row.rowKey, { key: event.target.value })}
                // At 14 px the host's web view cuts the underscore of "sk_" off the monospaced face.
                className={cx(inputClass, "min-w-0 flex-1 font-mono text-[15px]")}
              />
              <SymbolButton
                variant="secondary"
                label={toggleLabel}
                symbol={visible ? "🙈" : "👁"}
                onClick={() => toggle(row.rowKey)}
              />
              <SymbolButton variant="danger" label={t("settings.removeKey")} symbol="✕" onClick={() => remove(row.rowKey)} />
            </div>
          </div>
        );
      })}
      {error && <p className="text-xs text-error-500">{error}</p>}
      <Button type="button" variant="secondary" onClick={add}>
        {t("settings.addKey")}
      </Button>
    </SettingsSection>
  );
}
