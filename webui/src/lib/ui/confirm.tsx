import { createContext, useCallback, useContext, useId, useState, type ReactNode } from "react";
import { useT } from "../i18n";
import { Button } from "./buttons";
import { Modal } from "./modal";

// Asks the user and resolves true for OK, false for Cancel or for closing the dialog.
export type Confirm = (message: string) => Promise<boolean>;

interface Question {
  id: number;
  message: string;
  answer: (ok: boolean) => void;
}

const ConfirmContext = createContext<Confirm | null>(null);

let nextQuestion = 0;

// Holds the questions asked by everything inside it and shows them one at a time, in the
// order they were asked; the host grants the page no dialog of its own.
export function ConfirmProvider({ children }: { children?: ReactNode }) {
  const [questions, setQuestions] = useState<Question[]>([]);

  const confirm = useCallback<Confirm>(
    (message) =>
      new Promise<boolean>((resolve) => {
        const question: Question = {
          id: ++nextQuestion,
          message,
          answer: (ok) => {
            resolve(ok);
            setQuestions((waiting) => waiting.filter((other) => other !== question));
          },
        };
        setQuestions((waiting) => [...waiting, question]);
      }),
    [],
  );

  const shown = questions[0];
  return (
    <ConfirmContext value={confirm}>
      {children}
      {shown && <ConfirmDialog key={shown.id} question={shown} />}
    </ConfirmContext>
  );
}

export function useConfirm(): Confirm {
  const confirm = useContext(ConfirmContext);
  if (!confirm) throw new Error("useConfirm must be used inside ConfirmProvider");
  return confirm;
}

// The same word in both interface languages, as on the system's own message boxes.
const OK_LABEL = "OK";

function ConfirmDialog({ question }: { question: Question }) {
  const t = useT();
  const messageId = useId();
  const cancel = () => question.answer(false);
  return (
    <Modal onClose={cancel} labelledBy={messageId} className="max-w-lg p-6 sm:p-8">
      <p
        id={messageId}
        className="pt-1 pr-12 text-base leading-relaxed wrap-break-word whitespace-pre-line text-gray-800 sm:pr-14 dark:text-white/90"
      >
        {question.message}
      </p>
      <div className="mt-6 flex flex-wrap justify-end gap-3">
        <Button type="button" variant="secondary" onClick={cancel}>
          {t("common.cancel")}
        </Button>
        <Button type="button" autoFocus onClick={() => question.answer(true)}>
          {OK_LABEL}
        </Button>
      </div>
    </Modal>
  );
}
