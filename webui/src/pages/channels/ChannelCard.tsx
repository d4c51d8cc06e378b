import type { PointerEvent } from "react";
import { Link } from "react-router";
import { formatDateTime, type Channel } from "../../lib/channels";
import { useT } from "../../lib/i18n";
import { EditIcon, iconButtonClass } from "../../lib/icons";
import { EyeOffIcon, SettingsIcon } from "../../lib/tailadmin-icons";
import { Badge, cx } from "../../lib/ui";

export function ChannelCard({
  channel,
  reorderable,
  dragging,
  onPointerDown,
}: {
  channel: Channel;
  reorderable: boolean;
  dragging: boolean;
  onPointerDown: (event: PointerEvent, id: string) => void;
}) {
  const t = useT();
  const videos = `/channels/${encodeURIComponent(channel.id)}/videos`;
  return (
    <li
      title={reorderable ? t("channels.dragToReorder") : undefined}
      onPointerDown={reorderable ? (event) => onPointerDown(event, channel.id) : undefined}
      data-channel-id={channel.id}
      data-reorderable={reorderable || undefined}
      className={cx(
        "overflow-hidden rounded-2xl border bg-white transition-opacity dark:bg-white/[0.03]",
        reorderable && "cursor-move touch-none select-none",
        dragging
          ? "border-dashed border-brand-500 opacity-40"
          : cx("border-gray-200 dark:border-gray-800", !channel.visible && "opacity-60"),
      )}
    >
      {/* Links and the picture are not dragged themselves, so a drag anywhere moves the card. */}
      <Link to={videos} draggable={false} className="block" tabIndex={-1} aria-hidden="true">
        <div className="flex aspect-video items-center justify-center overflow-hidden bg-gray-100 dark:bg-gray-800">
          {channel.imageUrl ? (
            <img
              src={channel.imageUrl}
              crossOrigin="anonymous"
              loading="lazy"
              draggable={false}
              alt=""
              className="size-full object-cover"
            />
          ) : (
            <span className="text-5xl font-bold text-gray-300 dark:text-gray-600">
              {channel.name.charAt(0).toUpperCase()}
            </span>
          )}
        </div>
      </Link>
      <div className="flex items-start gap-3 p-4">
        <div className="min-w-0 flex-1">
          <Link
            to={videos}
            draggable={false}
            title={channel.name}
            className="block truncate font-semibold text-gray-800 hover:text-brand-500 dark:text-white/90"
          >
            {channel.name}
          </Link>
          {!channel.visible && (
            <Badge className="mt-1 text-xs" icon={<EyeOffIcon className="size-3" />}>
              {t("channels.hidden")}
            </Badge>
          )}
          <p className="mt-1 text-xs text-gray-500 dark:text-gray-400">
            {t("common.added", { date: formatDateTime(channel.createdAt) })}
          </p>
        </div>
        <Link
          to={`/channels/${encodeURIComponent(channel.id)}/edit`}
          draggable={false}
          aria-label={t("common.edit")}
          title={t("common.edit")}
          className={iconButtonClass}
        >
          <EditIcon />
        </Link>
        <Link
          to={`/channels/${encodeURIComponent(channel.id)}/settings`}
          draggable={false}
          aria-label={t("channelSettings.iconLabel")}
          title={t("channelSettings.iconLabel")}
          className={iconButtonClass}
        >
          <SettingsIcon className="size-4.5" />
        </Link>
      </div>
    </li>
  );
}
