import { useCallback, useLayoutEffect, useReducer, useRef, useState } from "react";
import { useT } from "../../../lib/i18n";
import { Alert, Spinner, useConfirm } from "../../../lib/ui";
import { RenderPanel, type RunningRender } from "../../../render-video/RenderPanel";
import { saveProject } from "../../../scene/editor-api";
import { autoLayoutProject, layoutAudioLength } from "../../../scene/layout";
import type { EditorProject } from "../../../scene/project";
import { transcriptSubtitles } from "../../../scene/subtitles";
import type { ImageRecord } from "../records";
import { ClipProperties } from "./ClipProperties";
import { CutBar } from "./CutBar";
import { editorEdits, initialEditorState } from "./editor-edits";
import { EffectsPanel } from "./EffectsPanel";
import { FilesPanel } from "./FilesPanel";
import { PreviewCanvas } from "./PreviewCanvas";
import { ProjectActions } from "./ProjectActions";
import { Timeline } from "./Timeline";
import { defaultZoom } from "./timeline-geometry";
import { TimelineToolbar } from "./TimelineToolbar";
import { TransportRow } from "./TransportRow";
import { useEditCommands } from "./use-edit-commands";
import { useEditorOpening } from "./use-editor-opening";
import { useEditorKeys } from "./use-editor-keys";
import { usePlayback, usePlaybackClock } from "./use-playback";
import { useSceneData } from "./use-scene-data";

export interface VideoEditorTabProps {
  apiUrl: string;
  transcript: string;
  images: ImageRecord[];
  onImagesChange: (images: ImageRecord[]) => void;
  active: boolean;
  onRendered: () => void;
  // Reported whenever the project's unsaved mark changes, for the page's one leave guard.
  onUnsavedChange: (unsaved: boolean) => void;
  // The render under way, for the same guard.
  onRenderChange?: (render: RunningRender | null) => void;
}

export function VideoEditorTab(props: VideoEditorTabProps) {
  const { apiUrl, transcript, images, onImagesChange, active, onRendered, onUnsavedChange, onRenderChange } = props;
  const t = useT();
  const confirm = useConfirm();
  const [state, dispatch] = useReducer(editorEdits, initialEditorState);
  const { project, unsaved, saveStatus, selectedId, cutMode, cutMarks } = state;
  const [zoom, setZoom] = useState(defaultZoom);

  // Async work reads the newest values, not those of the render that started it.
  const latest = useRef({ project, transcript, images, onImagesChange, onRendered });
  useLayoutEffect(() => {
    latest.current = { project, transcript, images, onImagesChange, onRendered };
  });

  const clock = usePlaybackClock();
  // The layout merged in is no edit of the user's: the unsaved mark stays as it was.
  const opened = useCallback((next: EditorProject) => dispatch({ type: "opened", project: next }), []);
  const { lists, loading, error, setError, reloadFiles } = useEditorOpening(apiUrl, active, clock, latest, opened);
  // Reported in the commit itself: a close question answered between a save's paint and a later
  // effect would ask about edits that are saved.
  useLayoutEffect(() => onUnsavedChange(unsaved), [unsaved, onUnsavedChange]);

  const { files, usedKeys, duration, sceneData } = useSceneData(project, lists, images, transcript);
  usePlayback(clock, duration, sceneData.clips, sceneData.files);

  const edits = useEditCommands(dispatch, clock, sceneData.files, cutMarks);
  useEditorKeys(active, clock, state, edits);

  const save = async () => {
    if (!project) return;
    dispatch({ type: "saving" });
    setError(null);
    try {
      await saveProject(apiUrl, project);
      dispatch({ type: "saved", sent: project });
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
      dispatch({ type: "saveFailed" });
    }
  };

  const resetLayout = async () => {
    if (!(await confirm(t("editor.resetConfirm")))) return;
    const loaded = await reloadFiles();
    const audio = loaded?.audio ?? lists.audio;
    const pictures = loaded?.images ?? latest.current.images;
    const subtitles = transcriptSubtitles(latest.current.transcript, layoutAudioLength(audio));
    dispatch({ type: "reset", layout: autoLayoutProject(audio, pictures, subtitles) });
  };

  const rendered = useCallback(() => {
    void reloadFiles();
    latest.current.onRendered();
  }, [reloadFiles]);

  const selected = sceneData.clips.find((clip) => clip.id === selectedId) ?? null;
  const selectedFile = selected && selected.kind !== "text" ? sceneData.files.get(selected.file) : undefined;

  return (
    <div className="flex flex-col gap-4" data-editor="">
      {error && <Alert tone="error">{error}</Alert>}
      <div className="flex flex-col gap-4 lg:flex-row">
        <div className="flex flex-col gap-4 lg:min-h-[560px] lg:w-[320px] lg:shrink-0">
          <EffectsPanel
            subtitles={sceneData.subtitles}
            subtitleStyle={sceneData.subtitleStyle}
            onSubtitleStyleChange={edits.changeSubtitles}
            transitions={sceneData.transitions}
            onTransitionsChange={edits.changeTransitions}
            motion={sceneData.motion}
            onMotionChange={edits.changeMotion}
            clock={clock}
          />
          <FilesPanel files={files} usedKeys={usedKeys} loading={loading} onAdd={edits.addAtPlayhead} onRefresh={() => void reloadFiles()} />
        </div>
        <div className="flex min-w-0 flex-1 flex-col gap-4">
          <div className="relative">
            <PreviewCanvas
              {...sceneData}
              clock={clock}
              selectedId={selectedId}
              active={active}
              onSelect={edits.select}
              onMove={edits.moveInPreview}
            />
            {!project && (
              <div data-project-loading="" className="absolute inset-0 flex items-center justify-center gap-2 text-sm text-white/80">
                <Spinner />
                {t("editor.projectLoading")}
              </div>
            )}
          </div>
          <TransportRow clock={clock} duration={duration}>
            <ProjectActions
              loaded={project !== null}
              unsaved={unsaved}
              saveStatus={saveStatus}
              onAddText={edits.addText}
              onReset={() => void resetLayout()}
              onSave={() => void save()}
            />
          </TransportRow>
          {selected && (
            <ClipProperties
              key={selected.id}
              clip={selected}
              file={selectedFile}
              onChange={(fields) => edits.changeClip(selected.id, fields)}
              onDelete={() => edits.removeClip(selected.id)}
            />
          )}
          <RenderPanel apiUrl={apiUrl} clock={clock} data={sceneData} duration={duration} loaded={project !== null} onRendered={rendered} onRunningChange={onRenderChange} />
        </div>
      </div>
      <TimelineToolbar
        cutMode={cutMode}
        disabled={!project}
        onToggleCutMode={edits.toggleCutMode}
        zoom={zoom}
        onZoomChange={setZoom}
      />
      {cutMode && <CutBar marks={cutMarks} duration={duration} onChange={edits.setCutMarks} onCut={edits.applyCut} onCancel={edits.leaveCutMode} />}
      <Timeline
        clock={clock}
        clips={sceneData.clips}
        files={sceneData.files}
        subtitles={sceneData.subtitles}
        showSubtitles={sceneData.subtitleStyle.enabled}
        duration={duration}
        pxPerSec={zoom}
        selectedId={selectedId}
        onSelect={edits.select}
        onChange={edits.changeClip}
        onDropFile={edits.dropFile}
        cutMode={cutMode}
        cutMarks={cutMarks}
        onCutMarksChange={edits.setCutMarks}
      />
    </div>
  );
}
