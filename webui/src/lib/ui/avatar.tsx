import { cx } from "./cx";

const avatarSizes = {
  xs: "size-5 text-[9px]",
  sm: "size-8 text-xs",
  md: "size-11 text-sm",
  lg: "size-20 text-2xl",
} as const;

export function initials(name: string): string {
  const letters = name
    .trim()
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => Array.from(word)[0]?.toUpperCase() ?? "")
    .join("");
  return letters || "?";
}

export function Avatar({ name, image, size = "md" }: { name: string; image?: string | null; size?: keyof typeof avatarSizes }) {
  const classes = cx("inline-flex shrink-0 items-center justify-center overflow-hidden rounded-full", avatarSizes[size]);
  if (image) {
    return (
      <span className={classes}>
        <img src={image} alt="" crossOrigin="anonymous" className="size-full object-cover" />
      </span>
    );
  }
  return (
    <span className={cx(classes, "bg-brand-100 font-medium text-brand-500 dark:bg-brand-500/15 dark:text-brand-400")}>
      {initials(name)}
    </span>
  );
}
