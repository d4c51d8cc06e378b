import { useT } from "../../../lib/i18n";
import { Input } from "../../../lib/ui";
import type { VideoRecord } from "../records";
import { UploadedToggle } from "./UploadedToggle";

export interface TitleStepProps {
  video: VideoRecord;
  fieldError: (name: string) => string | undefined;
  autoFocus: boolean;
  onUploadedChange: (uploaded: boolean) => void;
}

export function TitleStep({ video, fieldError, autoFocus, onUploadedChange }: TitleStepProps) {
  const t = useT();
  return (
    <div className="flex flex-col gap-5">
      <Input
        key={video.updatedAt}
        label={t("videos.title")}
        name="title"
        defaultValue={video.title}
        maxLength={100}
        required
        autoFocus={autoFocus}
        error={fieldError("title")}
      />
      <UploadedToggle
        key={"u-" + video.updatedAt}
        initial={video.uploaded}
        uploadedAt={video.uploadedAt}
        onChange={onUploadedChange}
      />
    </div>
  );
}
