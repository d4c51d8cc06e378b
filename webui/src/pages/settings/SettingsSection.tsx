import type { ReactNode } from "react";

// A block of the settings form under a top border, with its heading and an optional hint.
export function SettingsSection({ title, hint, children }: { title: string; hint?: string; children: ReactNode }) {
  return (
    <section className="space-y-4 border-t border-gray-200 pt-5 dark:border-gray-800">
      <div>
        <h2 className="text-base font-semibold text-gray-800 dark:text-white/90">{title}</h2>
        {hint && <p className="mt-1 text-xs text-gray-500 dark:text-gray-400">{hint}</p>}
      </div>
      {children}
    </section>
  );
}
