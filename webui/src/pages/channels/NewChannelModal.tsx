import { useActionData, useNavigate } from "react-router";
import type { ActionError } from "../../lib/api";
import { FormDialog } from "../../lib/form-dialog";
import { fieldErrorOf, formErrorOf } from "../../lib/form-errors";
import { useT } from "../../lib/i18n";
import { ImageField } from "../../lib/ui";
import { ChannelNameField } from "./ChannelEditor";

export { createAction as action } from "./ChannelEditor";

export function NewChannelModal() {
  const t = useT();
  const navigate = useNavigate();
  const result = useActionData<ActionError>();
  const fieldError = fieldErrorOf(result);
  return (
    <FormDialog
      titleId="new-channel-title"
      title={t("channels.newTitle")}
      hint={t("channels.newHint")}
      formError={formErrorOf(result, ["name", "image"])}
      submitLabel={t("channels.addSubmit")}
      onClose={() => navigate("/channels", { preventScrollReset: true })}
    >
      <ChannelNameField error={fieldError("name")} />
      <ImageField label={t("channels.image")} name="image" removeName="removeImage" error={fieldError("image")} />
    </FormDialog>
  );
}
