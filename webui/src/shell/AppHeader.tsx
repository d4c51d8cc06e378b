import { useState } from "react";
import { Link, useLocation } from "react-router";
import { useT } from "../lib/i18n";
import { CloseIcon, MenuIcon } from "../lib/tailadmin-icons";
import { cx } from "../lib/ui";
import { headerRoundButton } from "./header-classes";
import { CommunityLink, SupportLink, ThemeToggle } from "./HeaderLinks";
import { LanguageSwitcher } from "./LanguageSwitcher";
import { Logo } from "./Logo";
import { navItems } from "./nav-items";
import { NavList } from "./NavList";

export function AppHeader() {
  const t = useT();
  const { pathname } = useLocation();
  // The menu remembers the path it was opened on, so any change of path closes it.
  const [openOn, setOpenOn] = useState<string | null>(null);
  const menuOpen = openOn === pathname;

  return (
    <header className="sticky top-0 z-999 border-b border-gray-200 bg-white dark:border-gray-800 dark:bg-gray-900">
      <div className="mx-auto flex max-w-(--breakpoint-content) items-center justify-between gap-3 px-4 py-3 md:px-6">
        <div className="flex min-w-0 items-center gap-3 lg:gap-8">
          <button
            type="button"
            onClick={() => setOpenOn(menuOpen ? null : pathname)}
            aria-label={menuOpen ? t("nav.closeMenu") : t("nav.menu")}
            aria-expanded={menuOpen}
            aria-controls="mobile-menu"
            className={cx(headerRoundButton, "lg:hidden", menuOpen && "bg-gray-100 dark:bg-gray-800")}
          >
            {menuOpen ? <CloseIcon className="size-5" /> : <MenuIcon className="size-5" />}
          </button>
          <Link to="/" aria-label={t("nav.homeLink")} className="shrink-0 rounded-lg focus:outline-none focus-visible:ring-3 focus-visible:ring-brand-500/20">
            <Logo nameClassName="hidden sm:inline" />
          </Link>
          <nav aria-label={t("nav.mainMenu")} className="hidden lg:block">
            <NavList items={navItems} className="flex items-center gap-1" />
          </nav>
        </div>
        <div className="flex shrink-0 items-center gap-2 sm:gap-3">
          <SupportLink />
          <CommunityLink />
          <ThemeToggle />
          <LanguageSwitcher />
        </div>
      </div>
      {menuOpen && (
        <nav id="mobile-menu" aria-label={t("nav.mainMenu")} className="border-t border-gray-200 px-4 py-3 lg:hidden dark:border-gray-800">
          <NavList items={navItems} className="flex flex-col gap-1" />
        </nav>
      )}
    </header>
  );
}
