import { createBrowserRouter, type RouteObject } from "react-router";
import { AppLayout } from "./shell/AppLayout";
import { NotFoundPage, RouteErrorPage } from "./shell/ErrorPages";

// The pages, each a module of its own under pages/<page>/ (see pages/README.md), fetched with
// `lazy` the first time one of its routes matches; the home page is part of the entry.
const pages: RouteObject[] = [
  {
    path: "channels",
    children: [
      {
        path: ":channelId/videos/:id/edit",
        lazy: () =>
          import("./pages/video/VideoEditor").then((page) => ({
            Component: page.EditVideoPage,
            loader: page.editLoader,
            action: page.editAction,
            shouldRevalidate: page.shouldRevalidate,
          })),
      },
    ],
  },
];

export const routes: RouteObject[] = [
  {
    path: "/",
    Component: AppLayout,
    ErrorBoundary: RouteErrorPage,
    // Nothing is drawn until the first page's data is there.
    HydrateFallback: () => null,
    children: [
      {
        // Inside the layout, so a page's error leaves the header usable.
        ErrorBoundary: RouteErrorPage,
        children: [...pages, { path: "*", Component: NotFoundPage }],
      },
    ],
  },
];

export function createAppRouter() {
  return createBrowserRouter(routes);
}
