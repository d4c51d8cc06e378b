import { memo, useState } from "react";
import { api, ApiError } from "../../../lib/api";
import { useT } from "../../../lib/i18n";
import { Alert, Spinner, useConfirm } from "../../../lib/ui";
import type { ImageRecord } from "../records";
import { AnimationNotice, ImagePromptsNotice } from "./FlowNotices";
import { SceneItem } from "./SceneItem";
import { useSceneList } from "./scene-list";
import { imagePromptsText, relatedClips, type ClipRecord, type StoredScene } from "./scene-rules";

export interface ScenesPanelProps {
  videoApiUrl: string;
  imagesApiUrl: string;
  active: boolean;
  reloadKey: string;
  onImagesChange: (images: ImageRecord[]) => void;
}

function ScenesPanelView({ videoApiUrl, imagesApiUrl, active, reloadKey, onImagesChange }: ScenesPanelProps) {
  const t = useT();
  const confirm = useConfirm();
  const list = useSceneList(videoApiUrl, active, reloadKey);
  const [deletingImageId, setDeletingImageId] = useState<string | null>(null);
  const [deletingClipId, setDeletingClipId] = useState<string | null>(null);
  const { scenes, error, setError, reload } = list;

  // The scene list and the page's picture list both follow a change of pictures.
  const picturesChanged = () => {
    reload();
    api<ImageRecord[]>(imagesApiUrl).then(onImagesChange, () => {});
  };

  const deleteImage = async (scene: StoredScene, image: ImageRecord) => {
    const clips = relatedClips(image.name, scene.videoItems);
    const question = clips.length
      ? t("scenes.confirmDeleteImageWithVideos", { name: image.name, videos: clips.map((clip) => clip.name).join(", ") })
      : t("common.confirmDelete", { name: image.name });
    if (!(await confirm(question))) return;
    setDeletingImageId(image.id);
    try {
      await api(`${videoApiUrl}/scenes/images/${encodeURIComponent(image.id)}`, { method: "DELETE" });
      picturesChanged();
    } catch (failure) {
      setError(failure instanceof ApiError ? failure.message : t("images.deleteFailed"));
    } finally {
      setDeletingImageId(null);
    }
  };

  const deleteClip = async (clip: ClipRecord) => {
    if (!(await confirm(t("common.confirmDelete", { name: clip.name })))) return;
    setDeletingClipId(clip.id);
    try {
      await api(`${videoApiUrl}/videos/${encodeURIComponent(clip.id)}`, { method: "DELETE" });
      list.removeClip(clip.id);
    } catch (failure) {
      setError(failure instanceof ApiError ? failure.message : t("scenes.saveFailed"));
    } finally {
      setDeletingClipId(null);
    }
  };

  if (scenes === null) {
    if (error) return <Alert tone="error">{error}</Alert>;
    return (
      <div className="flex items-center gap-3 py-6 text-sm text-gray-500 dark:text-gray-400">
        <Spinner />
        {t("scenes.loading")}
      </div>
    );
  }
  if (scenes.length === 0) {
    return (
      <div className="flex flex-col gap-4">
        <Alert tone="error">{error}</Alert>
        <Alert tone="info">{t("scenes.empty")}</Alert>
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-5">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <p className="text-sm text-gray-600 dark:text-gray-400">{t("scenes.help", { count: scenes.length })}</p>
        {list.saving && (
          <span role="status" className="flex items-center gap-2 text-sm text-gray-500 dark:text-gray-400">
            <Spinner />
            {t("flow.saving")}
          </span>
        )}
      </div>
      <ImagePromptsNotice promptsText={imagePromptsText(scenes)} />
      <AnimationNotice />
      <Alert tone="error">{error}</Alert>
      <ol className="flex flex-col">
        {scenes.map((scene) => (
          <SceneItem
            key={`${scene.number}|${scene.key}`}
            scene={scene}
            imagesApiUrl={imagesApiUrl}
            deletingImageId={deletingImageId}
            deletingClipId={deletingClipId}
            onPromptChange={list.edit}
            onUploaded={picturesChanged}
            onDeleteImage={(owner, image) => void deleteImage(owner, image)}
            onDeleteClip={(clip) => void deleteClip(clip)}
          />
        ))}
      </ol>
    </div>
  );
}

// Not drawn again whenever the page is: its props change only with what it shows.
export const ScenesPanel = memo(ScenesPanelView);
