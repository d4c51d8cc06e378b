import { VideoFields, type Video } from "../../../lib/save-video";
import { UploadedToggle } from "./UploadedToggle";

export interface TitleStepProps {
  video: Video;
  fieldError: (name: string) => string | undefined;
  autoFocus: boolean;
}

export function TitleStep({ video, fieldError, autoFocus }: TitleStepProps) {
  return (
    <div className="flex flex-col gap-5">
      <div key={video.updatedAt} className="flex flex-col gap-5">
        <VideoFields video={video} fieldError={fieldError} autoFocus={autoFocus} />
      </div>
      <UploadedToggle key={"u-" + video.updatedAt} initial={video.uploaded} uploadedAt={video.uploadedAt} />
    </div>
  );
}
