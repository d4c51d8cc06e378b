import { useCallback, useEffect, useRef, useState, type FormEvent } from "react";
import { flushSync } from "react-dom";

export const typedFieldNames = ["title", "script", "generationResult", "transcript"] as const;
export type TypedField = (typeof typedFieldNames)[number];
export type TypedTexts = Partial<Record<TypedField, string>>;
export type FilledFields = Partial<Record<TypedField, boolean>>;

// Longer than a typist leaves between keys, on a busy machine too: the texts reach the page once
// the typing stops.
export const typingPauseMs = 1000;

type TextField = HTMLInputElement | HTMLTextAreaElement;

const isTypedField = (name: string): name is TypedField => (typedFieldNames as readonly string[]).includes(name);

// What is typed in the page's text fields reaches the page's state when the typing pauses, not
// at each key: what the page derives from a text of 100,000 characters (the scene list, the
// prompts combined with the script) would slow every keystroke. Whether a field is blank, which
// locks steps, follows at once (`filled`, over the state's texts) and costs a keystroke nothing
// while it stays the same. `flush` brings the state up to the fields at once, for a save or a
// change of step; `latest` is a field's text as typed. A field that has left the page since (its
// text replaced by a save or a transcription) is not heard.
export function useTypedFields(apply: (typed: TypedTexts) => void) {
  const pending = useRef(new Map<TypedField, TextField>());
  const pause = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const [filled, setFilled] = useState<FilledFields>({});
  const applyRef = useRef(apply);
  useEffect(() => {
    applyRef.current = apply;
  });

  // Committed in the same task, so that the state never lags behind `pending` between two calls.
  const flush = useCallback(() => {
    clearTimeout(pause.current);
    if (pending.current.size === 0) return;
    const typed: TypedTexts = {};
    for (const [name, field] of pending.current) if (field.isConnected) typed[name] = field.value;
    pending.current.clear();
    flushSync(() => {
      if (Object.keys(typed).length > 0) applyRef.current(typed);
      setFilled({});
    });
  }, []);

  const onInput = useCallback(
    (event: FormEvent<HTMLFormElement>) => {
      const field = event.target as TextField;
      if (!isTypedField(field.name)) return;
      const { name } = field;
      pending.current.set(name, field);
      clearTimeout(pause.current);
      pause.current = setTimeout(flush, typingPauseMs);
      const filledNow = field.value.trim() !== "";
      setFilled((shown) => (shown[name] === filledNow ? shown : { ...shown, [name]: filledNow }));
    },
    [flush],
  );

  const latest = useCallback((name: TypedField, shown: string) => {
    const field = pending.current.get(name);
    return field?.isConnected ? field.value : shown;
  }, []);

  useEffect(() => () => clearTimeout(pause.current), []);
  return { onInput, flush, latest, filled };
}
