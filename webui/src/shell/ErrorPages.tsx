import { useEffect } from "react";
import { isRouteErrorResponse, Link, useRouteError } from "react-router";
import { useT } from "../lib/i18n";
import { secondaryLinkClass } from "../lib/ui";

export function ErrorPage({ code, title, text }: { code: string; title: string; text: string }) {
  const t = useT();
  return (
    <div className="flex min-h-[60vh] flex-col items-center justify-center gap-3 px-4 text-center">
      <p className="text-4xl font-bold text-gray-800 sm:text-5xl dark:text-white/90">{code}</p>
      <h1 className="text-xl font-semibold text-gray-800 dark:text-white/90">{title}</h1>
      <p className="max-w-md text-sm text-gray-500 dark:text-gray-400">{text}</p>
      <Link to="/" className={secondaryLinkClass + " mt-3"}>
        {t("errors.toHome")}
      </Link>
    </div>
  );
}

export function NotFoundPage() {
  const t = useT();
  return <ErrorPage code="404" title={t("errors.notFoundTitle")} text={t("errors.notFoundText")} />;
}

export function RouteErrorPage() {
  const t = useT();
  const error = useRouteError();
  const notFound = isRouteErrorResponse(error) && error.status === 404;
  useEffect(() => {
    if (!notFound) console.error(error);
  }, [error, notFound]);
  if (notFound) return <NotFoundPage />;
  return <ErrorPage code={t("errors.errorCode")} title={t("errors.errorTitle")} text={t("errors.errorText")} />;
}
