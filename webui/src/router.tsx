import { createBrowserRouter, type RouteObject } from "react-router";
import { homeLoader, HomePage } from "./pages/home/HomePage";
import { AppLayout } from "./shell/AppLayout";
import { NotFoundPage, RouteErrorPage } from "./shell/ErrorPages";

// The pages, each a module of its own under pages/<page>/ (see pages/README.md), fetched with
// `lazy` the first time one of its routes matches; the home page is part of the entry.
const pages: RouteObject[] = [
  { index: true, Component: HomePage, loader: homeLoader },
  {
    path: "settings",
    lazy: () =>
      import("./pages/settings/SettingsPage").then((page) => ({
        Component: page.SettingsPage,
        loader: page.loader,
        action: page.action,
      })),
  },
  {
    path: "channels",
    children: [
      {
        lazy: () =>
          import("./pages/channels/ChannelsPage").then((page) => ({ Component: page.ChannelsPage, loader: page.loader })),
        children: [
          { index: true },
          {
            path: "new",
            lazy: () =>
              import("./pages/channels/NewChannelModal").then((page) => ({
                Component: page.NewChannelModal,
                action: page.action,
              })),
          },
        ],
      },
      {
        path: ":id/edit",
        lazy: () =>
          import("./pages/channels/ChannelEditor").then((page) => ({
            Component: page.EditChannelPage,
            loader: page.editLoader,
            action: page.editAction,
          })),
      },
      {
        path: ":id/settings",
        lazy: () =>
          import("./pages/channel-settings/ChannelSettingsPage").then((page) => ({
            Component: page.ChannelSettingsPage,
            loader: page.loader,
            action: page.action,
          })),
      },
      {
        path: ":channelId/videos",
        lazy: () => import("./pages/videos/VideosPage").then((page) => ({ Component: page.VideosPage, loader: page.loader })),
        children: [
          { index: true },
          {
            path: "new",
            lazy: () =>
              import("./pages/videos/NewVideoModal").then((page) => ({ Component: page.NewVideoModal, action: page.action })),
          },
        ],
      },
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

// The frame the pages are drawn in, with its error pages and the page for an unknown address.
export function appFrame(pages: RouteObject[]): RouteObject[] {
  return [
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
}

export const routes = appFrame(pages);

export function createAppRouter() {
  return createBrowserRouter(routes);
}
