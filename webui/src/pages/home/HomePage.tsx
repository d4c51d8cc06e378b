import { useLoaderData, type LoaderFunctionArgs } from "react-router";
import { api, API, ApiError } from "../../lib/api";
import { PageHeader } from "../../lib/ui";
import type { ScheduleEntry } from "./next-publications";
import { PublishingCalendar } from "./PublishingCalendar";

export interface HomeData {
  items: ScheduleEntry[];
  error?: string;
}

// Never throws: a missing channels folder (the client's redirect), a 404 or no answer give an
// empty calendar; only a backend message is shown.
export async function homeLoader({ request }: LoaderFunctionArgs): Promise<HomeData> {
  try {
    return { items: await api<ScheduleEntry[]>(API + "/schedule", { request }) };
  } catch (error) {
    return { items: [], error: error instanceof ApiError ? error.message : undefined };
  }
}

export function HomePage() {
  const { items, error } = useLoaderData<HomeData>();
  return (
    <>
      <PageHeader title="Morvane" />
      <PublishingCalendar items={items} error={error} />
    </>
  );
}
