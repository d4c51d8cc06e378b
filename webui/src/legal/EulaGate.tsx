import { useEffect, useId, useState } from "react";
import { api, API } from "../lib/api";
import { closeWindow } from "../lib/host";
import { useT } from "../lib/i18n";
import { Alert, Button, checkboxClass } from "../lib/ui";
import { LegalDocument } from "./LegalDocument";

interface EulaState {
  eulaAccepted: boolean;
  eulaVersion: string;
}

// Asked once per page load; after an acceptance the answer stands for the rest of the page's life.
let eulaState: Promise<EulaState | null> | null = null;

function loadEulaState(): Promise<EulaState | null> {
  eulaState ??= api<EulaState>(`${API}/settings`).catch(() => null);
  return eulaState;
}

export function EulaGate() {
  const t = useT();
  const titleId = useId();
  const [version, setVersion] = useState<string | null>(null);
  const [ticked, setTicked] = useState(false);
  const [pending, setPending] = useState(false);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    let live = true;
    void loadEulaState().then((state) => {
      if (live && state && state.eulaAccepted === false) setVersion(String(state.eulaVersion));
    });
    return () => {
      live = false;
    };
  }, []);

  if (version === null) return null;

  const accept = async () => {
    setPending(true);
    setFailed(false);
    try {
      await api(`${API}/settings/eula`, {
        method: "PUT",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ version }),
      });
      eulaState = Promise.resolve({ eulaAccepted: true, eulaVersion: version });
      setVersion(null);
    } catch {
      setFailed(true);
    } finally {
      setPending(false);
    }
  };

  return (
    <div className="fixed inset-0 z-999999 overflow-y-auto bg-gray-400/50 backdrop-blur-[32px]">
      <div className="flex min-h-full items-center justify-center p-4">
        <div
          role="dialog"
          aria-modal="true"
          aria-labelledby={titleId}
          className="w-full max-w-4xl rounded-3xl bg-white p-5 sm:p-8 dark:bg-gray-900"
        >
          <h2 id={titleId} className="text-xl font-semibold text-gray-800 dark:text-white/90">
            {t("legal.title")}
          </h2>
          <p className="mt-2 mb-4 text-sm text-gray-500 dark:text-gray-400">
            {t("legal.intro")} {t("legal.version", { version })}
          </p>
          <LegalDocument doc="eula" />
          {failed && <Alert className="mt-4">{t("common.appError")}</Alert>}
          <label className="mt-5 flex cursor-pointer items-center gap-3 text-sm text-gray-700 dark:text-gray-300">
            <input
              type="checkbox"
              className={checkboxClass}
              checked={ticked}
              onChange={(event) => setTicked(event.target.checked)}
            />
            {t("legal.accept")}
          </label>
          <div className="mt-6 flex flex-wrap justify-end gap-3">
            <Button type="button" variant="secondary" onClick={closeWindow}>
              {t("legal.quit")}
            </Button>
            <Button type="button" disabled={!ticked} pending={pending} onClick={accept}>
              {t("legal.acceptButton")}
            </Button>
          </div>
        </div>
      </div>
    </div>
  );
}
