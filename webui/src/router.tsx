import { createBrowserRouter, type RouteObject } from "react-router";
import { AppLayout } from "./shell/AppLayout";
import { NotFoundPage, RouteErrorPage } from "./shell/ErrorPages";

export const routes: RouteObject[] = [
  {
    path: "/",
    Component: AppLayout,
    ErrorBoundary: RouteErrorPage,
    // Nothing is drawn until the first page's data is there.
    HydrateFallback: () => null,
    children: [
      {
        ErrorBoundary: RouteErrorPage,
        children: [{ path: "*", Component: NotFoundPage }],
      },
    ],
  },
];

export function createAppRouter() {
  return createBrowserRouter(routes);
}
