// The editor's own icons, drawn in the kit's stroke style.
type IconProps = { className?: string };

const stroke = {
  fill: "none",
  stroke: "currentColor",
  strokeWidth: 1.8,
  strokeLinecap: "round",
  strokeLinejoin: "round",
  "aria-hidden": true,
  focusable: false,
} as const;

export const ScissorsIcon = ({ className }: IconProps) => (
  <svg className={className} viewBox="0 0 20 20" {...stroke}>
    <circle cx="5" cy="5" r="2.5" />
    <circle cx="5" cy="15" r="2.5" />
    <path d="M7 6.5 17 15M7 13.5 17 5" />
  </svg>
);

export const PlayIcon = ({ className }: IconProps) => (
  <svg className={className} viewBox="0 0 20 20" fill="currentColor" aria-hidden="true" focusable="false">
    <path d="M6 4.5v11l9-5.5-9-5.5Z" />
  </svg>
);

export const PauseIcon = ({ className }: IconProps) => (
  <svg className={className} viewBox="0 0 20 20" fill="currentColor" aria-hidden="true" focusable="false">
    <rect x="5" y="4" width="3.5" height="12" rx="1" />
    <rect x="11.5" y="4" width="3.5" height="12" rx="1" />
  </svg>
);

export const ToStartIcon = ({ className }: IconProps) => (
  <svg className={className} viewBox="0 0 20 20" {...stroke}>
    <path d="M5 4v12M15 4.5 8 10l7 5.5v-11Z" />
  </svg>
);

export const MusicIcon = ({ className }: IconProps) => (
  <svg className={className} viewBox="0 0 20 20" {...stroke}>
    <path d="M8 15V4.5l8-1.5V13" />
    <circle cx="6" cy="15" r="2" />
    <circle cx="14" cy="13" r="2" />
  </svg>
);
