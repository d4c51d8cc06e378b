import { useT } from "../../../lib/i18n";
import { TextArea } from "../../../lib/ui";
import { ImageCard } from "../images/ImageCard";
import type { ImageRecord } from "../records";
import { SceneImageUpload } from "./SceneImageUpload";
import { durationNumber, sceneTimesText, type ClipRecord, type PromptName, type StoredScene } from "./scene-rules";
import { SceneVideoCard } from "./SceneVideoCard";

export const promptMaxLength = 5000;

export interface SceneItemProps {
  scene: StoredScene;
  imagesApiUrl: string;
  deletingImageId: string | null;
  deletingClipId: string | null;
  onPromptChange: (key: string, name: PromptName, value: string) => void;
  onUploaded: () => void;
  onDeleteImage: (scene: StoredScene, image: ImageRecord) => void;
  onDeleteClip: (clip: ClipRecord) => void;
}

const emptyBoxClass =
  "flex aspect-[4/3] flex-col items-center justify-center gap-3 rounded-xl border border-dashed border-gray-300 " +
  "px-4 text-center text-sm text-gray-500 dark:border-gray-700 dark:text-gray-400";

export function SceneItem({
  scene,
  imagesApiUrl,
  deletingImageId,
  deletingClipId,
  onPromptChange,
  onUploaded,
  onDeleteImage,
  onDeleteClip,
}: SceneItemProps) {
  const t = useT();
  const upload = (
    <SceneImageUpload apiUrl={imagesApiUrl} sceneKey={scene.key} sceneNumber={scene.number} onUploaded={onUploaded} />
  );
  const promptField = (name: PromptName, label: string) => (
    <TextArea
      label={label}
      rows={3}
      maxLength={promptMaxLength}
      value={scene[name]}
      onChange={(event) => onPromptChange(scene.key, name, event.target.value)}
    />
  );

  return (
    <li className="grid grid-cols-1 gap-5 border-t border-gray-200 py-6 first:border-t-0 first:pt-0 lg:grid-cols-4 dark:border-gray-800">
      <div className="flex min-w-0 flex-col gap-3 lg:col-span-2">
        <div className="flex flex-wrap items-center gap-2">
          <h3 className="text-base font-semibold text-gray-800 dark:text-white/90">
            {t("scenes.sceneN", { n: scene.number })}
          </h3>
          <span className="rounded-full bg-gray-100 px-2.5 py-0.5 text-sm font-medium text-gray-700 tabular-nums dark:bg-white/5 dark:text-white/80">
            {sceneTimesText(scene)}
          </span>
          <code className="font-mono text-xs text-gray-500 dark:text-gray-400">{scene.key}</code>
        </div>
        <p className="text-sm whitespace-pre-line text-gray-700 dark:text-gray-300">{scene.text}</p>
        {scene.duration !== null && (
          <p className="text-xs text-gray-500 dark:text-gray-400">
            {t("scenes.duration", { n: durationNumber(scene.duration) })}
          </p>
        )}
        {promptField("imagePrompt", t("scenes.imagePrompt"))}
        {promptField("imageAnimationPrompt", t("scenes.imageAnimationPrompt"))}
      </div>
      <div className="flex min-w-0 flex-col gap-4">
        {scene.imageItems.length === 0 ? (
          <div className={emptyBoxClass}>
            {t("scenes.noImages")}
            {upload}
          </div>
        ) : (
          scene.imageItems.map((image) => (
            <ImageCard
              key={image.id}
              image={image}
              actionsBelow
              uploadButton={upload}
              deleting={deletingImageId === image.id}
              onDelete={() => onDeleteImage(scene, image)}
            />
          ))
        )}
      </div>
      <div className="flex min-w-0 flex-col gap-4">
        {scene.videoItems.length === 0 ? (
          <div className={emptyBoxClass}>{t("scenes.noVideos")}</div>
        ) : (
          scene.videoItems.map((clip) => (
            <SceneVideoCard
              key={clip.id}
              clip={clip}
              deleting={deletingClipId === clip.id}
              onDelete={() => onDeleteClip(clip)}
            />
          ))
        )}
      </div>
    </li>
  );
}
