export interface Option {
  value: string;
  label: string;
}

export const whisperModels = ["large-v3", "large-v3-turbo", "medium", "small"] as const;

export const audioLanguages = ["", "uk", "en", "pl", "de", "ru"] as const;

export function modelOptions(t: (key: string) => string): Option[] {
  return whisperModels.map((value) => ({ value, label: t("settings.model." + value) }));
}

// A stored language outside the menu (the backend takes any code of up to three letters) is
// offered last under its own code, so saving the page never changes it unasked.
export function languageOptions(t: (key: string) => string, stored: string): Option[] {
  const options: Option[] = audioLanguages.map((value) => ({
    value,
    label: t("settings.audioLanguage." + (value || "auto")),
  }));
  if (!options.some((option) => option.value === stored)) options.push({ value: stored, label: stored });
  return options;
}
