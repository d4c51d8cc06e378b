export const headerButtonBorder =
  "border border-gray-200 bg-white text-gray-700 hover:bg-gray-100 focus:outline-none focus-visible:ring-3 " +
  "focus-visible:ring-brand-500/20 dark:border-gray-800 dark:bg-gray-900 dark:text-gray-300 dark:hover:bg-white/5";

export const headerRoundButton = "inline-flex size-11 shrink-0 items-center justify-center rounded-full " + headerButtonBorder;
