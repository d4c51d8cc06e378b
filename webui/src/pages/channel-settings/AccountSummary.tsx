import type { ElevenLabsAccount } from "../../lib/elevenlabs";
import { currentLocale, useT } from "../../lib/i18n";
import { cx } from "../../lib/ui";

export function AccountSummary({ account }: { account: ElevenLabsAccount }) {
  const t = useT();
  const number = new Intl.NumberFormat(currentLocale());
  const { tier, characterCount: count, characterLimit: limit, nextResetUnix } = account;
  const ratio = count !== null && limit ? Math.min(count / limit, 1) : 0;
  return (
    <div className="space-y-2 text-sm text-gray-500 dark:text-gray-400">
      {tier && <p>{t("elevenLabs.plan", { tier })}</p>}
      {count !== null && limit !== null && (
        <>
          <p>
            {t("elevenLabs.characters", {
              used: number.format(count),
              limit: number.format(limit),
              left: number.format(Math.max(limit - count, 0)),
            })}
          </p>
          {limit !== 0 && (
            <div className="h-1.5 w-full overflow-hidden rounded-full bg-gray-200 dark:bg-gray-800">
              <div
                data-testid="usage-bar"
                className={cx("h-full rounded-full", ratio > 0.9 ? "bg-error-500" : "bg-brand-500")}
                style={{ width: `${ratio * 100}%` }}
              />
            </div>
          )}
        </>
      )}
      {nextResetUnix !== null && (
        <p className="text-xs">
          {t("elevenLabs.resets", { date: new Date(nextResetUnix * 1000).toLocaleDateString(currentLocale()) })}
        </p>
      )}
    </div>
  );
}
