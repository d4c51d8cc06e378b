// The seven steps of the video page: which one is shown for the requested one, and how the
// arrow keys move between them. Pure rules over the steps' done flags.

export const stepIds = ["title", "script", "audio", "generation", "images", "scenes", "editor"] as const;

export type StepId = (typeof stepIds)[number];

export type DoneFlags = Readonly<Record<StepId, boolean>>;

// These unlock one after another; the scenes step and the editor are always open.
const lockable: readonly StepId[] = ["title", "script", "audio", "generation", "images"];

export function isStepId(value: unknown): value is StepId {
  return typeof value === "string" && (stepIds as readonly string[]).includes(value);
}

export function requestedStep(tab: string | null | undefined): StepId {
  return isStepId(tab) ? tab : "title";
}

// The first earlier lockable step that is not done, or null when the step is open.
export function lockedBy(step: StepId, done: DoneFlags): StepId | null {
  const place = lockable.indexOf(step);
  if (place <= 0) return null;
  return lockable.slice(0, place).find((earlier) => !done[earlier]) ?? null;
}

export function activeStep(requested: StepId, done: DoneFlags): StepId {
  return lockedBy(requested, done) ?? requested;
}

// The next open step in the given direction, wrapping around; the step itself when every
// other one is locked.
export function neighbourStep(from: StepId, direction: 1 | -1, done: DoneFlags): StepId {
  const count = stepIds.length;
  const start = stepIds.indexOf(from);
  for (let offset = 1; offset < count; offset += 1) {
    const candidate = stepIds[(start + direction * offset + count) % count];
    if (!lockedBy(candidate, done)) return candidate;
  }
  return from;
}

// The step whose panel holds a field the backend refused.
const fieldSteps: Readonly<Record<string, StepId>> = {
  title: "title",
  thumbnail: "title",
  script: "script",
  transcript: "audio",
  generationResult: "generation",
};

export function stepOfField(field: string | undefined): StepId | null {
  return field !== undefined && Object.hasOwn(fieldSteps, field) ? fieldSteps[field] : null;
}
