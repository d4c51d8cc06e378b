import { Outlet, useNavigation } from "react-router";
import { EulaGate } from "../legal/EulaGate";
import { ConfirmProvider, cx } from "../lib/ui";
import { AppHeader } from "./AppHeader";

export function AppLayout() {
  const loading = useNavigation().state === "loading";
  return (
    <ConfirmProvider>
      <div className="flex min-h-screen flex-col">
        <div
          aria-hidden="true"
          className={cx(
            "fixed inset-x-0 top-0 z-999999 h-0.5 bg-brand-500 transition-opacity duration-300",
            loading ? "animate-pulse opacity-100" : "opacity-0",
          )}
        />
        <AppHeader />
        <main className="mx-auto w-full max-w-(--breakpoint-content) flex-1 p-4 md:p-6">
          <Outlet />
        </main>
        <EulaGate />
      </div>
    </ConfirmProvider>
  );
}
