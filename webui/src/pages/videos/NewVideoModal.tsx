import { redirect, useActionData, useNavigate, useParams, type ActionFunctionArgs } from "react-router";
import type { ActionError } from "../../lib/api";
import { channelApiUrl } from "../../lib/channels";
import { FormDialog } from "../../lib/form-dialog";
import { fieldErrorOf, formErrorOf } from "../../lib/form-errors";
import { useT } from "../../lib/i18n";
import { submitVideoForm, VideoFields } from "../../lib/save-video";
import { videosPath } from "./VideosPage";

export async function action({ request, params }: ActionFunctionArgs) {
  const channelId = params.channelId ?? "";
  const refused = await submitVideoForm(request, channelApiUrl(channelId) + "/videos", "POST");
  return refused ?? redirect(videosPath(channelId));
}

export function NewVideoModal() {
  const t = useT();
  const navigate = useNavigate();
  const { channelId = "" } = useParams();
  const result = useActionData<ActionError>();
  return (
    <FormDialog
      titleId="new-video-title"
      title={t("videos.newTitle")}
      hint={t("videos.newHint")}
      formError={formErrorOf(result, ["title", "thumbnail"])}
      submitLabel={t("videos.addSubmit")}
      onClose={() => navigate(videosPath(channelId), { preventScrollReset: true })}
    >
      <VideoFields autoFocus fieldError={fieldErrorOf(result)} />
    </FormDialog>
  );
}
