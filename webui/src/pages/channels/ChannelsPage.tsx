import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import {
  Form,
  Link,
  NavigationType,
  Outlet,
  useLoaderData,
  useNavigation,
  useNavigationType,
  useSubmit,
  type LoaderFunctionArgs,
} from "react-router";
import { api, API } from "../../lib/api";
import type { Channel } from "../../lib/channels";
import { useT } from "../../lib/i18n";
import { Alert, checkboxClass, inputClass, primaryLinkClass } from "../../lib/ui";
import { moveCard } from "./card-order";
import { useCardDrag } from "./card-drag";
import { ChannelCard } from "./ChannelCard";
import { sendChannelOrder } from "./order-request";
import { OrderSaver } from "./order-saver";

interface ListData {
  channels: Channel[];
  q: string;
}

export async function loader({ request }: LoaderFunctionArgs): Promise<ListData> {
  const q = (new URL(request.url).searchParams.get("q") ?? "").trim();
  const url = API + "/channels" + (q ? "?q=" + encodeURIComponent(q) : "");
  const channels = await api<Channel[]>(url, { request });
  return { channels, q };
}

const idsOf = (channels: readonly Channel[]) => channels.map((channel) => channel.id);

function inOrder(channels: readonly Channel[], ids: readonly string[]): Channel[] {
  const byId = new Map(channels.map((channel) => [channel.id, channel]));
  const ordered = ids.flatMap((id) => byId.get(id) ?? []);
  return ordered.length === channels.length ? ordered : [...channels];
}

export function ChannelsPage() {
  const t = useT();
  const { channels, q } = useLoaderData<ListData>();
  const navigation = useNavigation();
  const [displayed, setDisplayed] = useState<readonly Channel[]>(channels);
  const [loaded, setLoaded] = useState(channels);
  const [orderError, setOrderError] = useState("");
  const [showHidden, setShowHidden] = useState(false);
  if (loaded !== channels) {
    setLoaded(channels);
    setDisplayed(channels);
  }

  // The order the cards show, kept as it changes: a release can come before React has drawn
  // the last move (a pointer move's update waits for a later task), and the release saves it.
  const displayedRef = useRef(displayed);
  const show = useCallback((next: readonly Channel[]) => {
    displayedRef.current = next;
    setDisplayed(next);
  }, []);
  useLayoutEffect(() => {
    displayedRef.current = loaded;
  }, [loaded]);

  const saverRef = useRef<OrderSaver | null>(null);
  saverRef.current ??= new OrderSaver(idsOf(channels), sendChannelOrder, {
    stored: () => {},
    failed: (stored, message) => {
      show(inOrder(displayedRef.current, stored));
      setOrderError(message);
    },
  });
  useEffect(() => {
    saverRef.current?.reset(idsOf(channels));
  }, [channels]);

  const hiddenCount = displayed.filter((channel) => !channel.visible).length;
  const shown = showHidden ? displayed : displayed.filter((channel) => channel.visible);
  const reorderAllowed = !q && shown.length > 1;

  const moveOver = useCallback(
    (draggedId: string, overId: string) => show(moveCard(displayedRef.current, draggedId, overId)),
    [show],
  );
  // Also for a drag released outside the cards: the order the cards show is saved.
  const saveShownOrder = useCallback(() => {
    if (saverRef.current?.save(idsOf(displayedRef.current))) setOrderError("");
  }, []);
  const drag = useCardDrag(moveOver, saveShownOrder);

  const loadingList = navigation.state === "loading" && navigation.location.pathname === "/channels";
  const summary =
    (q ? t("channels.found", { count: channels.length }) : t("channels.total", { count: channels.length })) +
    (hiddenCount > 0 ? t("channels.hiddenCount", { count: hiddenCount }) : "") +
    (reorderAllowed ? t("channels.canReorder") : "") +
    (q && channels.length > 1 ? t("channels.searchNoReorder") : "");

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div className="min-w-0">
          <h1 className="text-xl font-semibold text-gray-800 dark:text-white/90">{t("channels.title")}</h1>
          <p className="mt-1 text-sm text-gray-500 dark:text-gray-400">{summary}</p>
        </div>
        <div className="flex w-full flex-wrap items-center gap-3 sm:w-auto">
          <SearchForm q={q} />
          <Link to="/channels/new" preventScrollReset className={primaryLinkClass}>
            {t("channels.add")}
          </Link>
        </div>
      </div>
      {hiddenCount > 0 && (
        <label className="flex w-fit cursor-pointer items-center gap-2 text-sm text-gray-700 dark:text-gray-400">
          <input
            type="checkbox"
            className={checkboxClass}
            checked={showHidden}
            onChange={(event) => setShowHidden(event.target.checked)}
          />
          {t("channels.showHidden", { count: hiddenCount })}
        </label>
      )}
      <Alert tone="error">{orderError}</Alert>
      {shown.length === 0 ? (
        <ChannelsEmptyState searching={!!q} allHidden={hiddenCount > 0} />
      ) : (
        <ul
          className={
            "grid grid-cols-1 gap-4 transition-opacity sm:grid-cols-2 lg:grid-cols-4" + (loadingList ? " opacity-60" : "")
          }
        >
          {shown.map((channel) => (
            <ChannelCard
              key={channel.id}
              channel={channel}
              reorderable={reorderAllowed}
              dragging={channel.id === drag.draggedId}
              onPointerDown={drag.onPointerDown}
            />
          ))}
        </ul>
      )}
      <Outlet />
    </div>
  );
}

// Every keystroke searches; only a search from the list without one adds a history entry, so
// one search is one step back. Going back puts the older text into the field, also while it has the focus;
// the text being typed is never overwritten by its own search.
function SearchForm({ q }: { q: string }) {
  const t = useT();
  const submit = useSubmit();
  const navigationType = useNavigationType();
  const inputRef = useRef<HTMLInputElement>(null);
  useEffect(() => {
    const input = inputRef.current;
    if (input && (navigationType === NavigationType.Pop || document.activeElement !== input)) input.value = q;
  }, [q, navigationType]);
  return (
    <Form
      method="get"
      action="/channels"
      role="search"
      className="w-full sm:w-64"
      // The address in the window, not the drawn one: a search committed but not yet drawn must
      // not add a second history entry.
      onChange={(event) => submit(event.currentTarget, { replace: new URLSearchParams(window.location.search).has("q") })}
    >
      <input
        ref={inputRef}
        type="search"
        name="q"
        defaultValue={q}
        placeholder={t("common.searchByName")}
        aria-label={t("channels.searchLabel")}
        className={inputClass}
      />
    </Form>
  );
}

function ChannelsEmptyState({ searching, allHidden }: { searching: boolean; allHidden: boolean }) {
  const t = useT();
  const [title, text] = searching
    ? [t("common.nothingFound"), t("channels.tryAnother")]
    : allHidden
      ? [t("channels.allHiddenTitle"), t("channels.allHiddenText")]
      : [t("channels.noneTitle"), t("channels.noneText")];
  return (
    <div className="rounded-2xl border border-dashed border-gray-300 px-6 py-16 text-center dark:border-gray-700">
      <p className="font-semibold text-gray-800 dark:text-white/90">{title}</p>
      <p className="mt-1 text-sm text-gray-500 dark:text-gray-400">{text}</p>
      {!searching && !allHidden && (
        <Link to="/channels/new" preventScrollReset className={primaryLinkClass + " mt-5"}>
          {t("channels.add")}
        </Link>
      )}
    </div>
  );
}
