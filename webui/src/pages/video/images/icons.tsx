// The picture and clip cards' own icons, drawn like the kit's line icons.
import { LineIcon, type IconProps } from "../../../lib/tailadmin-icons";

export function EyeIcon({ className }: IconProps) {
  return (
    <LineIcon className={className}>
      <path d="M2.3 12.6a1.4 1.4 0 0 1 0-1.2C3.4 9.2 7 5 12 5s8.6 4.2 9.7 6.4a1.4 1.4 0 0 1 0 1.2C20.6 14.8 17 19 12 19s-8.6-4.2-9.7-6.4Z" />
      <circle cx="12" cy="12" r="3" />
    </LineIcon>
  );
}

export function DownloadIcon({ className }: IconProps) {
  return (
    <LineIcon className={className}>
      <path d="M12 4v11m0 0-4.5-4.5M12 15l4.5-4.5M4.5 19.5h15" />
    </LineIcon>
  );
}

export function UploadIcon({ className }: IconProps) {
  return (
    <LineIcon className={className}>
      <path d="M12 15V4m0 0L7.5 8.5M12 4l4.5 4.5M4.5 19.5h15" />
    </LineIcon>
  );
}

export function TrashIcon({ className }: IconProps) {
  return (
    <LineIcon className={className}>
      <path d="M4.5 6.5h15M9.5 6.5V4.8c0-.7.6-1.3 1.3-1.3h2.4c.7 0 1.3.6 1.3 1.3v1.7M6.5 6.5l.8 12.2c.1 1 .9 1.8 1.9 1.8h5.6c1 0 1.8-.8 1.9-1.8l.8-12.2M10 10.5v6M14 10.5v6" />
    </LineIcon>
  );
}
