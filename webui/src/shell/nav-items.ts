import type { ComponentType } from "react";
import { GridIcon, PlayIcon, SettingsIcon } from "../lib/tailadmin-icons";

export interface NavItem {
  labelKey: string;
  path: string;
  icon: ComponentType<{ className?: string }>;
  exact: boolean;
}

export const navItems: readonly NavItem[] = [
  { labelKey: "nav.home", path: "/", icon: GridIcon, exact: true },
  { labelKey: "nav.channels", path: "/channels", icon: PlayIcon, exact: false },
  { labelKey: "nav.settings", path: "/settings", icon: SettingsIcon, exact: false },
];
