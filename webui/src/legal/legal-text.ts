import { useEffect, useState } from "react";
import { api, API } from "../lib/api";
import { languageSent, useLanguage, type Language } from "../lib/i18n";

export type LegalDoc = "eula" | "notices";

interface Loaded {
  doc: LegalDoc;
  language: Language;
  text: string;
}

// The text, or undefined while it loads; a failure gives the empty text.
export function useLegalText(doc: LegalDoc): string | undefined {
  const language = useLanguage();
  const [loaded, setLoaded] = useState<Loaded | null>(null);

  useEffect(() => {
    let live = true;
    languageSent()
      .then(() => api<{ text?: unknown }>(`${API}/legal/${doc}`))
      .then((answer) => (typeof answer?.text === "string" ? answer.text : ""))
      .catch(() => "")
      .then((text) => {
        if (live) setLoaded({ doc, language, text });
      });
    return () => {
      live = false;
    };
  }, [doc, language]);

  return loaded && loaded.doc === doc && loaded.language === language ? loaded.text : undefined;
}
