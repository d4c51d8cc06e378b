import { NavLink } from "react-router";
import { useT } from "../lib/i18n";
import { cx } from "../lib/ui";
import type { NavItem } from "./nav-items";

export function NavList({ items, className }: { items: readonly NavItem[]; className?: string }) {
  const t = useT();
  return (
    <ul className={className}>
      {items.map(({ path, labelKey, icon: Icon, exact }) => (
        <li key={path}>
          <NavLink
            to={path}
            end={exact}
            className={({ isActive }) => cx("group menu-item", isActive ? "menu-item-active" : "menu-item-inactive")}
          >
            {({ isActive }) => (
              <>
                <span className={isActive ? "menu-item-icon-active" : "menu-item-icon-inactive"}>
                  <Icon className="size-5" />
                </span>
                <span className="whitespace-nowrap">{t(labelKey)}</span>
              </>
            )}
          </NavLink>
        </li>
      ))}
    </ul>
  );
}
