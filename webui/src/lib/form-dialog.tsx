import type { ReactNode } from "react";
import { Form, useNavigation } from "react-router";
import { useT } from "./i18n";
import { useFormSubmitHandler } from "./submitted-form";
import { Alert, Button, Modal } from "./ui";

// A creation dialog over a list: its form posts to the dialog's own route, whose action answers
// a redirect back to the list or the refusal to show.
export function FormDialog({
  titleId,
  title,
  hint,
  formError,
  submitLabel,
  onClose,
  children,
}: {
  titleId: string;
  title: string;
  hint: string;
  formError?: string;
  submitLabel: string;
  onClose: () => void;
  children: ReactNode;
}) {
  const t = useT();
  const navigation = useNavigation();
  const onSubmit = useFormSubmitHandler();
  return (
    <Modal onClose={onClose} labelledBy={titleId} className="max-w-[700px] p-4 lg:p-11">
      <h2 id={titleId} className="pr-12 text-2xl font-semibold text-gray-800 dark:text-white/90">
        {title}
      </h2>
      <p className="mt-2 text-sm text-gray-500 dark:text-gray-400">{hint}</p>
      <Form method="post" encType="multipart/form-data" onSubmit={onSubmit} className="mt-6">
        <div className="custom-scrollbar max-h-[60vh] space-y-5 overflow-y-auto px-1 pb-1">
          <Alert tone="error">{formError}</Alert>
          {children}
        </div>
        <div className="mt-6 flex flex-wrap items-center gap-3 lg:justify-end">
          <Button type="button" variant="secondary" onClick={onClose}>
            {t("common.cancel")}
          </Button>
          <Button type="submit" pending={navigation.state === "submitting"}>
            {submitLabel}
          </Button>
        </div>
      </Form>
    </Modal>
  );
}
