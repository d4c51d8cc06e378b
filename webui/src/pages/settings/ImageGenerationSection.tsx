import { useT } from "../../lib/i18n";
import { SelectField } from "./SelectField";
import { SettingsSection } from "./SettingsSection";

// Both systems are fixed at "none": shown, never sent.
export function ImageGenerationSection() {
  const t = useT();
  return (
    <SettingsSection title={t("imageGen.title")}>
      <div className="grid gap-5 sm:grid-cols-2">
        <SelectField
          label={t("imageGen.engine")}
          defaultValue="none"
          options={[{ value: "none", label: t("imageGen.engineNone") }]}
          disabled
        />
        <SelectField
          label={t("imageGen.animationEngine")}
          defaultValue="none"
          options={[{ value: "none", label: t("imageGen.animationNone") }]}
          disabled
        />
      </div>
    </SettingsSection>
  );
}
