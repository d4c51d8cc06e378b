// The editor's own icons, drawn in the kit's stroke style.
import { LineIcon, type IconProps } from "../../../lib/tailadmin-icons";

export const ScissorsIcon = ({ className }: IconProps) => (
  <LineIcon className={className} size={20} strokeWidth={1.8}>
    <circle cx="5" cy="5" r="2.5" />
    <circle cx="5" cy="15" r="2.5" />
    <path d="M7 6.5 17 15M7 13.5 17 5" />
  </LineIcon>
);

export const PlayIcon = ({ className }: IconProps) => (
  <LineIcon className={className} size={20} filled>
    <path d="M6 4.5v11l9-5.5-9-5.5Z" />
  </LineIcon>
);

export const PauseIcon = ({ className }: IconProps) => (
  <LineIcon className={className} size={20} filled>
    <rect x="5" y="4" width="3.5" height="12" rx="1" />
    <rect x="11.5" y="4" width="3.5" height="12" rx="1" />
  </LineIcon>
);

export const ToStartIcon = ({ className }: IconProps) => (
  <LineIcon className={className} size={20} strokeWidth={1.8}>
    <path d="M5 4v12M15 4.5 8 10l7 5.5v-11Z" />
  </LineIcon>
);

export const MusicIcon = ({ className }: IconProps) => (
  <LineIcon className={className} size={20} strokeWidth={1.8}>
    <path d="M8 15V4.5l8-1.5V13" />
    <circle cx="6" cy="15" r="2" />
    <circle cx="14" cy="13" r="2" />
  </LineIcon>
);
