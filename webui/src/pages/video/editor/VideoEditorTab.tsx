import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useT } from "../../../lib/i18n";
import { splitSentences } from "../../../lib/transcript";
import { Alert, Button, Spinner, cx, useConfirm } from "../../../lib/ui";
import { RenderPanel, type RunningRender } from "../../../render-video/RenderPanel";
import { PlaybackClock } from "../../../scene/clock";
import { addCut, cutClips } from "../../../scene/cuts";
import { editorFiles, loadFiles, saveProject, type EditorLists } from "../../../scene/editor-api";
import { autoLayoutProject, layoutAudioLength } from "../../../scene/layout";
import { openEditor } from "../../../scene/opening";
import {
  defaultMotion,
  defaultSubtitleStyle,
  defaultTransitions,
  makeMediaClip,
  makeTextClip,
  projectDuration,
  trackAccepts,
  type EditorClip,
  type EditorFile,
  type EditorProject,
  type Motion,
  type SubtitleStyle,
  type TrackId,
  type Transitions,
} from "../../../scene/project";
import type { SceneData } from "../../../scene/renderer";
import { buildSubtitles, cutSubtitles } from "../../../scene/subtitles";
import type { ImageRecord } from "../records";
import { ClipProperties } from "./ClipProperties";
import { canCut, cutRange, type CutMarks } from "./cut-marks";
import { CutBar } from "./CutBar";
import { keyAction } from "./editor-keys";
import { EffectsPanel } from "./EffectsPanel";
import { FilesPanel } from "./FilesPanel";
import { PreviewCanvas } from "./PreviewCanvas";
import { Timeline } from "./Timeline";
import { TransportRow } from "./TransportRow";
import { useAudioPlayback } from "./use-audio-playback";
import { ScissorsIcon } from "./editor-icons";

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

// The clock is shared, mutable state outside React; its end follows the project.
const setClockDuration = (clock: PlaybackClock, duration: number) => {
  clock.duration = duration;
};

// The backend's image list holds the whole records the page keeps.
const pageImages = (lists: EditorLists) => lists.images as ImageRecord[];

type SaveStatus = "idle" | "saving" | "saved";
type Lists = Pick<EditorLists, "audio" | "videos">;
const emptyLists: Lists = { audio: [], videos: [] };

export function VideoEditorTab(props: VideoEditorTabProps) {
  const { apiUrl, transcript, images, onImagesChange, active, onRendered, onUnsavedChange, onRenderChange } = props;
  const t = useT();
  const confirm = useConfirm();
  const [clock] = useState(() => new PlaybackClock());
  const [lists, setLists] = useState<Lists>(emptyLists);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [project, setProject] = useState<EditorProject | null>(null);
  const [unsaved, setUnsaved] = useState(false);
  const [saveStatus, setSaveStatus] = useState<SaveStatus>("idle");
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [cutMode, setCutMode] = useState(false);
  const [cutMarks, setCutMarks] = useState<CutMarks | null>(null);
  const [zoom, setZoom] = useState(20);
  const loadedOnce = useRef(false);

  // Async work reads the newest values, not those of the render that started it.
  const latest = useRef({ project, transcript, images, onImagesChange, onRendered });
  useLayoutEffect(() => {
    latest.current = { project, transcript, images, onImagesChange, onRendered };
  });

  useEffect(() => () => clock.dispose(), [clock]);
  useEffect(() => onUnsavedChange(unsaved), [unsaved, onUnsavedChange]);

  const files = useMemo(() => editorFiles(lists.videos, lists.audio, images), [lists, images]);
  const fileMap = useMemo(() => new Map(files.map((file) => [file.key, file])), [files]);
  const subtitles = useMemo(
    () => buildSubtitles(splitSentences(transcript), layoutAudioLength(lists.audio)),
    [transcript, lists.audio],
  );
  const clips = useMemo(() => project?.clips ?? [], [project]);
  const subtitleStyle = project?.subtitles ?? defaultSubtitleStyle;
  const transitions = project?.transitions ?? defaultTransitions;
  const motion = project?.motion ?? defaultMotion;
  const cuts = project?.cuts;
  const shownSubtitles = useMemo(() => cutSubtitles(subtitles, cuts ?? []), [subtitles, cuts]);
  const duration = projectDuration(clips, subtitleStyle.enabled ? shownSubtitles : null);
  useLayoutEffect(() => setClockDuration(clock, duration), [clock, duration]);
  const sceneData = useMemo<SceneData>(
    () => ({ clips, files: fileMap, subtitles: shownSubtitles, subtitleStyle, transitions, motion }),
    [clips, fileMap, shownSubtitles, subtitleStyle, transitions, motion],
  );
  const usedKeys = useMemo(() => new Set(clips.flatMap((clip) => (clip.kind === "text" ? [] : [clip.file]))), [clips]);

  useAudioPlayback(clock, clips, fileMap);

  // Loads the lists; the images go to the page. Null when the load failed.
  const reloadFiles = useCallback(async () => {
    setLoading(true);
    const loaded = await loadFiles(apiUrl);
    setLoading(false);
    if (!loaded.lists) {
      setError(loaded.error);
      return null;
    }
    setLists({ audio: loaded.lists.audio, videos: loaded.lists.videos });
    latest.current.onImagesChange(pageImages(loaded.lists));
    return loaded.lists;
  }, [apiUrl]);

  useEffect(() => {
    if (!active) {
      clock.pause();
      return;
    }
    let current = true;
    const open = async () => {
      setLoading(true);
      const { transcript, images, project } = latest.current;
      const opened = await openEditor(apiUrl, { transcript, images, project: loadedOnce.current ? project : null });
      setLoading(false);
      if (!current) return;
      loadedOnce.current = true;
      if (opened.lists) {
        setLists({ audio: opened.lists.audio, videos: opened.lists.videos });
        latest.current.onImagesChange(pageImages(opened.lists));
      } else {
        setError(opened.error);
      }
      // The layout merged in is no edit of the user's: the unsaved mark stays as it was.
      setProject(opened.project);
      setSelectedId(null);
    };
    void open();
    return () => {
      current = false;
    };
  }, [active, apiUrl, clock]);

  // Before the project has loaded there is nothing to change, so nothing becomes unsaved.
  const edit = useCallback((change: (project: EditorProject) => EditorProject) => {
    if (!latest.current.project) return;
    setProject((previous) => (previous ? change(previous) : previous));
    setUnsaved(true);
    setSaveStatus("idle");
  }, []);

  const changeClip = useCallback(
    (id: string, fields: Partial<EditorClip>) =>
      edit((previous) => ({
        ...previous,
        clips: previous.clips.map((clip) => (clip.id === id ? ({ ...clip, ...fields } as EditorClip) : clip)),
      })),
    [edit],
  );
  const moveInPreview = useCallback((id: string, x: number, y: number) => changeClip(id, { x, y }), [changeClip]);
  const removeClip = useCallback(
    (id: string) => {
      edit((previous) => ({ ...previous, clips: previous.clips.filter((clip) => clip.id !== id) }));
      setSelectedId(null);
    },
    [edit],
  );
  const addClip = useCallback(
    (clip: EditorClip) => {
      edit((previous) => ({ ...previous, clips: [...previous.clips, clip] }));
      setSelectedId(clip.id);
    },
    [edit],
  );
  const addAtPlayhead = useCallback((file: EditorFile) => addClip(makeMediaClip(file, clock.time)), [addClip, clock]);
  const dropFile = useCallback(
    (key: string, track: TrackId, time: number) => {
      const file = fileMap.get(key);
      if (file && trackAccepts(track, file.kind)) addClip(makeMediaClip(file, time, track));
    },
    [fileMap, addClip],
  );
  const changeSubtitleStyle = useCallback(
    (fields: Partial<SubtitleStyle>) => edit((previous) => ({ ...previous, subtitles: { ...previous.subtitles, ...fields } })),
    [edit],
  );
  const changeTransitions = useCallback(
    (fields: Partial<Transitions>) =>
      edit((previous) => ({ ...previous, transitions: { ...previous.transitions, ...fields } })),
    [edit],
  );
  const changeMotion = useCallback(
    (fields: Partial<Motion>) => edit((previous) => ({ ...previous, motion: { ...previous.motion, ...fields } })),
    [edit],
  );

  const leaveCutMode = useCallback(() => {
    setCutMode(false);
    setCutMarks(null);
  }, []);
  const applyCut = useCallback(() => {
    const range = cutRange(cutMarks);
    if (!range || !canCut(cutMarks)) return;
    edit((previous) => ({
      ...previous,
      clips: cutClips(previous.clips, range.from, range.to),
      cuts: addCut(previous.cuts, range.from, range.to),
    }));
    leaveCutMode();
    setSelectedId(null);
    clock.seek(range.from);
  }, [cutMarks, edit, leaveCutMode, clock]);

  const save = async () => {
    const sent = latest.current.project;
    if (!sent) return;
    setSaveStatus("saving");
    setError(null);
    try {
      await saveProject(apiUrl, sent);
      // An edit made while the PUT ran is not in what was stored.
      const saved = latest.current.project === sent;
      setUnsaved(!saved);
      setSaveStatus(saved ? "saved" : "idle");
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
      setSaveStatus("idle");
    }
  };

  const resetLayout = async () => {
    if (!(await confirm(t("editor.resetConfirm")))) return;
    const loaded = await reloadFiles();
    const audio = loaded?.audio ?? lists.audio;
    const pictures = loaded?.images ?? latest.current.images;
    const layout = autoLayoutProject(
      audio,
      pictures,
      buildSubtitles(splitSentences(latest.current.transcript), layoutAudioLength(audio)),
    );
    setProject((previous) =>
      previous
        ? { ...layout, subtitles: previous.subtitles, transitions: previous.transitions, motion: previous.motion }
        : layout,
    );
    setSelectedId(null);
    leaveCutMode();
    setUnsaved(true);
    setSaveStatus("idle");
  };

  const rendered = useCallback(() => {
    void reloadFiles();
    latest.current.onRendered();
  }, [reloadFiles]);

  // Keys reach the window; the handler reads the newest state.
  const keyState = useRef({ selectedId, cutMode, cutMarks, removeClip, applyCut, leaveCutMode });
  useLayoutEffect(() => {
    keyState.current = { selectedId, cutMode, cutMarks, removeClip, applyCut, leaveCutMode };
  });
  useEffect(() => {
    if (!active) return;
    const onKeyDown = (event: KeyboardEvent) => {
      const state = keyState.current;
      const action = keyAction(event.key, event.target, {
        selected: state.selectedId !== null,
        cutMode: state.cutMode,
        bothMarks: state.cutMarks !== null && state.cutMarks.b !== null,
      });
      if (!action) return;
      event.preventDefault();
      if (action === "togglePlay") {
        if (clock.playing) clock.pause();
        else clock.play();
      } else if (action === "removeClip" && state.selectedId) state.removeClip(state.selectedId);
      else if (action === "applyCut") state.applyCut();
      else if (action === "leaveCutMode") state.leaveCutMode();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [active, clock]);

  const selected = clips.find((clip) => clip.id === selectedId) ?? null;
  const selectedFile = selected && selected.kind !== "text" ? fileMap.get(selected.file) : undefined;

  return (
    <div className="flex flex-col gap-4" data-editor="">
      {error && <Alert tone="error">{error}</Alert>}
      <div className="flex flex-col gap-4 lg:flex-row">
        <div className="flex flex-col gap-4 lg:min-h-[560px] lg:w-[320px] lg:shrink-0">
          <EffectsPanel
            subtitles={shownSubtitles}
            subtitleStyle={subtitleStyle}
            onSubtitleStyleChange={changeSubtitleStyle}
            transitions={transitions}
            onTransitionsChange={changeTransitions}
            motion={motion}
            onMotionChange={changeMotion}
            clock={clock}
          />
          <FilesPanel files={files} usedKeys={usedKeys} loading={loading} onAdd={addAtPlayhead} onRefresh={() => void reloadFiles()} />
        </div>
        <div className="flex min-w-0 flex-1 flex-col gap-4">
          <div className="relative">
            <PreviewCanvas
              {...sceneData}
              clock={clock}
              selectedId={selectedId}
              active={active}
              onSelect={setSelectedId}
              onMove={moveInPreview}
            />
            {!project && (
              <div className="absolute inset-0 flex items-center justify-center gap-2 text-sm text-white/80">
                <Spinner />
                {t("editor.projectLoading")}
              </div>
            )}
          </div>
          <TransportRow clock={clock} duration={duration}>
            <Button type="button" variant="secondary" disabled={!project} onClick={() => addClip(makeTextClip(clock.time))}>
              {t("editor.addText")}
            </Button>
            <Button type="button" variant="ghost" disabled={!project} onClick={() => void resetLayout()}>
              {t("editor.autoLayout")}
            </Button>
            <Button
              type="button"
              disabled={!project || !unsaved}
              pending={saveStatus === "saving"}
              onClick={() => void save()}
            >
              {t("editor.saveProject")}
            </Button>
            {unsaved ? (
              <span className="text-sm text-warning-600 dark:text-warning-500">{t("editor.unsaved")}</span>
            ) : saveStatus === "saved" ? (
              <span className="text-sm text-success-600 dark:text-success-500">{t("editor.saved")}</span>
            ) : null}
          </TransportRow>
          {selected && (
            <ClipProperties
              key={selected.id}
              clip={selected}
              file={selectedFile}
              onChange={(fields) => changeClip(selected.id, fields)}
              onDelete={() => removeClip(selected.id)}
            />
          )}
          <RenderPanel apiUrl={apiUrl} clock={clock} data={sceneData} duration={duration} loaded={project !== null} onRendered={rendered} onRunningChange={onRenderChange} />
        </div>
      </div>
      <div className="flex flex-wrap items-center gap-3">
        <button
          type="button"
          aria-label={t("editor.scissors")}
          title={t("editor.scissors")}
          aria-pressed={cutMode}
          disabled={!project}
          onClick={() => {
            setCutMode((on) => !on);
            setCutMarks(null);
          }}
          className={cx(
            "flex size-9 items-center justify-center rounded-lg border transition disabled:cursor-not-allowed disabled:opacity-50",
            cutMode
              ? "border-error-500 bg-error-500 text-white"
              : "border-gray-300 text-gray-700 hover:bg-gray-100 dark:border-gray-700 dark:text-gray-300 dark:hover:bg-white/5",
          )}
        >
          <ScissorsIcon className="size-5" />
        </button>
        <p className="min-w-0 flex-1 text-xs text-gray-500 dark:text-gray-400">
          {t(cutMode ? "editor.cutHelp" : "editor.timelineHelp")}
        </p>
        <label className="flex items-center gap-2 text-sm text-gray-700 dark:text-gray-400">
          {t("editor.zoom")}
          <input
            type="range"
            min={2}
            max={200}
            value={zoom}
            onChange={(event) => setZoom(Number(event.target.value))}
            className="w-36 accent-brand-500"
          />
        </label>
      </div>
      {cutMode && <CutBar marks={cutMarks} duration={duration} onChange={setCutMarks} onCut={applyCut} onCancel={leaveCutMode} />}
      <Timeline
        clock={clock}
        clips={clips}
        files={fileMap}
        subtitles={shownSubtitles}
        showSubtitles={subtitleStyle.enabled}
        duration={duration}
        pxPerSec={zoom}
        selectedId={selectedId}
        onSelect={setSelectedId}
        onChange={changeClip}
        onDropFile={dropFile}
        cutMode={cutMode}
        cutMarks={cutMarks}
        onCutMarksChange={setCutMarks}
      />
    </div>
  );
}
