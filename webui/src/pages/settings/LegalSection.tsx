import { useState } from "react";
import { LegalDialog } from "../../legal/LegalDocument";
import type { LegalDoc } from "../../legal/legal-text";
import { useT } from "../../lib/i18n";
import { Button } from "../../lib/ui";
import { SettingsSection } from "./SettingsSection";

export function LegalSection() {
  const t = useT();
  const [doc, setDoc] = useState<LegalDoc | null>(null);
  return (
    <SettingsSection title={t("legal.section")} hint={t("legal.sectionHint")}>
      <div className="flex flex-wrap gap-3">
        <Button type="button" variant="secondary" onClick={() => setDoc("eula")}>
          {t("legal.eula")}
        </Button>
        <Button type="button" variant="secondary" onClick={() => setDoc("notices")}>
          {t("legal.notices")}
        </Button>
      </div>
      {doc && <LegalDialog doc={doc} onClose={() => setDoc(null)} />}
    </SettingsSection>
  );
}
