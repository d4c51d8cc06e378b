import type { MouseEvent, ReactNode } from "react";
import { openAddress } from "../lib/host";
import { useT } from "../lib/i18n";
import { LineIcon, MoonIcon, SunIcon } from "../lib/tailadmin-icons";
import { useTheme } from "../lib/theme";
import { headerRoundButton } from "./header-classes";
import { COMMUNITY_URL, SUPPORT_URL } from "./outside-links";

// Outside pages open in the user's own browser; the web view never leaves the interface.
function openOutside(url: string) {
  return (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    openAddress(url);
  };
}

function OutsideLink({ url, label, className, children }: { url: string; label: string; className: string; children: ReactNode }) {
  return (
    <a href={url} target="_blank" rel="noreferrer" onClick={openOutside(url)} aria-label={label} title={label} className={className}>
      {children}
    </a>
  );
}

export function SupportLink() {
  const t = useT();
  return (
    <OutsideLink
      url={SUPPORT_URL}
      label={t("nav.supportHint")}
      className="inline-flex h-11 items-center gap-2 rounded-full bg-pink-500 px-3.5 text-sm font-medium text-white hover:bg-pink-600 focus:outline-none focus-visible:ring-3 focus-visible:ring-pink-500/30 motion-safe:animate-support-glow sm:px-4"
    >
      <LineIcon className="size-5 motion-safe:animate-heartbeat" filled>
        <path d="M12 20.3 10.6 19C5.6 14.5 2.5 11.7 2.5 8.2A4.7 4.7 0 0 1 7.3 3.5c1.8 0 3.6.8 4.7 2.2a6.2 6.2 0 0 1 4.7-2.2 4.7 4.7 0 0 1 4.8 4.7c0 3.5-3.1 6.3-8.1 10.8Z" />
      </LineIcon>
      <span className="hidden sm:inline">{t("nav.support")}</span>
    </OutsideLink>
  );
}

export function CommunityLink() {
  const t = useT();
  return (
    <OutsideLink url={COMMUNITY_URL} label={t("nav.discord")} className={headerRoundButton}>
      <LineIcon className="size-5 text-[#5865F2]" filled>
        <path d="M19.3 5.3A16.6 16.6 0 0 0 15.2 4l-.5 1a15.4 15.4 0 0 0-5.4 0l-.5-1a16.6 16.6 0 0 0-4.1 1.3C2.1 9.2 1.4 13 1.8 16.8a16.7 16.7 0 0 0 5 2.5l1.1-1.7a10.8 10.8 0 0 1-1.7-.8l.4-.3a11.9 11.9 0 0 0 10.8 0l.4.3-1.7.8 1.1 1.7a16.6 16.6 0 0 0 5-2.5c.5-4.4-.7-8.2-2.9-11.5ZM8.5 14.5c-1 0-1.8-.9-1.8-2s.8-2 1.8-2 1.8.9 1.8 2-.8 2-1.8 2Zm7 0c-1 0-1.8-.9-1.8-2s.8-2 1.8-2 1.8.9 1.8 2-.8 2-1.8 2Z" />
      </LineIcon>
    </OutsideLink>
  );
}

export function ThemeToggle() {
  const t = useT();
  const { theme, toggleTheme } = useTheme();
  const label = theme === "dark" ? t("nav.lightTheme") : t("nav.darkTheme");
  return (
    <button type="button" onClick={toggleTheme} aria-label={label} title={label} className={headerRoundButton}>
      {theme === "dark" ? <SunIcon className="size-5" /> : <MoonIcon className="size-5" />}
    </button>
  );
}
