import { Link, Outlet, useLoaderData, type LoaderFunctionArgs } from "react-router";
import { api } from "../../lib/api";
import { channelApiUrl, formatDateTime, type Channel } from "../../lib/channels";
import { formatDate, useT } from "../../lib/i18n";
import { EditIcon, iconButtonClass } from "../../lib/icons";
import type { Video } from "../../lib/save-video";
import { CheckIcon } from "../../lib/tailadmin-icons";
import { backLinkClass, Badge, primaryLinkClass } from "../../lib/ui";

interface VideosData {
  channel: Channel;
  videos: Video[];
}

export async function loader({ params, request }: LoaderFunctionArgs): Promise<VideosData> {
  const url = channelApiUrl(params.channelId ?? "");
  const [channel, videos] = await Promise.all([
    api<Channel>(url, { request }),
    api<Video[]>(url + "/videos", { request }),
  ]);
  return { channel, videos };
}

export const videosPath = (channelId: string) => `/channels/${encodeURIComponent(channelId)}/videos`;

export function VideosPage() {
  const t = useT();
  const { channel, videos } = useLoaderData<VideosData>();
  const base = videosPath(channel.id);
  const addLink = (
    <Link to={base + "/new"} preventScrollReset className={primaryLinkClass}>
      {t("videos.add")}
    </Link>
  );
  return (
    <div className="space-y-6">
      <div>
        <Link to="/channels" className={backLinkClass}>
          {t("common.backToChannels")}
        </Link>
        <div className="mt-2 flex flex-wrap items-center justify-between gap-4">
          <div className="flex min-w-0 items-center gap-4">
            {channel.imageUrl && (
              <img
                src={channel.imageUrl}
                crossOrigin="anonymous"
                alt=""
                className="aspect-video w-20 shrink-0 rounded-lg object-cover ring-1 ring-gray-200 dark:ring-gray-800"
              />
            )}
            <div className="min-w-0">
              <h1 title={channel.name} className="truncate text-xl font-semibold text-gray-800 dark:text-white/90">
                {channel.name}
              </h1>
              <p className="mt-1 text-sm text-gray-500 dark:text-gray-400">{t("videos.count", { count: videos.length })}</p>
            </div>
          </div>
          {addLink}
        </div>
      </div>
      {videos.length === 0 ? (
        <div className="rounded-2xl border border-dashed border-gray-300 px-6 py-16 text-center dark:border-gray-700">
          <p className="font-semibold text-gray-800 dark:text-white/90">{t("videos.noneTitle")}</p>
          <p className="mt-1 text-sm text-gray-500 dark:text-gray-400">{t("videos.noneText")}</p>
          <div className="mt-5">{addLink}</div>
        </div>
      ) : (
        <ul className="grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-3">
          {videos.map((video) => (
            <VideoCard key={video.id} video={video} base={base} />
          ))}
        </ul>
      )}
      <Outlet />
    </div>
  );
}

export function VideoCard({ video, base }: { video: Video; base: string }) {
  const t = useT();
  const page = `${base}/${encodeURIComponent(video.id)}/edit`;
  return (
    <li className="overflow-hidden rounded-2xl border border-gray-200 bg-white dark:border-gray-800 dark:bg-white/[0.03]">
      <Link to={page} tabIndex={-1} aria-hidden="true" className="relative block">
        <div className="flex aspect-video items-center justify-center overflow-hidden bg-gray-100 dark:bg-gray-800">
          {video.thumbnailUrl ? (
            <img src={video.thumbnailUrl} crossOrigin="anonymous" loading="lazy" alt="" className="size-full object-cover" />
          ) : (
            <span className="text-5xl text-gray-300 dark:text-gray-600">▶</span>
          )}
        </div>
        {video.uploaded && (
          <Badge color="success" icon={<CheckIcon className="size-3" />} className="absolute top-3 right-3 text-xs">
            {video.uploadedAt ? t("videos.uploadedBadgeDate", { date: formatDate(video.uploadedAt) }) : t("videos.uploadedBadge")}
          </Badge>
        )}
      </Link>
      <div className="flex items-start gap-3 p-4">
        <div className="min-w-0 flex-1">
          <p title={video.title} className="line-clamp-2 font-semibold break-words text-gray-800 dark:text-white/90">
            {video.title}
          </p>
          <p className="mt-1 text-xs text-gray-500 dark:text-gray-400">
            {t("common.added", { date: formatDateTime(video.createdAt) })}
          </p>
        </div>
        <Link to={page} aria-label={t("common.edit")} title={t("common.edit")} className={iconButtonClass}>
          <EditIcon />
        </Link>
      </div>
    </li>
  );
}
