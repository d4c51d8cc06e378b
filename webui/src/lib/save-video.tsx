import { api, toActionError, type ActionError } from "./api";
import { useT } from "./i18n";
import { submittedForm } from "./submitted-form";
import { ImageField, Input, RequiredMark } from "./ui";

// A video as the backend answers it.
export interface Video {
  id: string;
  channelId: string;
  title: string;
  script: string;
  transcript: string;
  generationResult: string;
  createdAt: string;
  updatedAt: string;
  uploaded: boolean;
  uploadedAt: string | null;
  thumbnailUrl: string | null;
}

export type VideoField = "title" | "thumbnail";

// The backend checks the same limits.
export const scriptMaxLength = 50_000;
export const generationResultMaxLength = 1_000_000;

// The same word in both interface languages, as the video pages have always named it.
const THUMBNAIL_LABEL = "Thumbnail";

export function VideoFields({
  video,
  fieldError,
  autoFocus,
  fields = ["title", "thumbnail"],
}: {
  video?: Pick<Video, "title" | "thumbnailUrl">;
  fieldError: (field: VideoField) => string | undefined;
  autoFocus?: boolean;
  fields?: readonly VideoField[];
}) {
  const t = useT();
  return (
    <>
      {fields.map((field) =>
        field === "title" ? (
          <Input
            key="title"
            label={
              <>
                {t("videos.title")}
                <RequiredMark />
              </>
            }
            name="title"
            defaultValue={video?.title}
            maxLength={100}
            required
            autoFocus={autoFocus}
            error={fieldError("title")}
          />
        ) : (
          <ImageField
            key="thumbnail"
            label={THUMBNAIL_LABEL}
            name="thumbnail"
            removeName="removeThumbnail"
            initialUrl={video?.thumbnailUrl}
            error={fieldError("thumbnail")}
          />
        ),
      )}
    </>
  );
}

// Gives nothing once stored, or the refusal to show at its field.
export async function submitVideoForm(request: Request, url: string, method: string): Promise<ActionError | undefined> {
  const form = await submittedForm(request);
  const thumbnail = form.get("thumbnail");
  if (thumbnail instanceof File && thumbnail.size === 0) form.delete("thumbnail");
  try {
    await api(url, { method, body: form, request });
    return undefined;
  } catch (error) {
    return toActionError(error);
  }
}
