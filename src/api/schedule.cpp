/*
 * Builds the publishing calendar by walking the channels in sorted order. A channel is kept only
 * if it is visible, its stored period is a whole number of days from 1 to 365, and at least one of
 * its videos has an upload time. Its entry holds the channel, the period, the latest upload time
 * and a short form of the first not-yet-uploaded video in list order, or null.
 */
#include "api/schedule.hpp"

#include "api/channel_json.hpp"
#include "api/video_json.hpp"
#include "http/responses.hpp"
#include "store/channels.hpp"
#include "store/storage_root.hpp"
#include "store/videos.hpp"
#include "text/rfc3339.hpp"

namespace morvane {

namespace {

    constexpr uint64_t max_days = 365;

    // Only a JSON unsigned integer counts. 0, 366, negatives, fractions and strings all give no
    // period, and the channel drops out of the calendar.
    std::optional<uint64_t> publishing_days(Json const& value)
    {
        if (!value.is_number_unsigned())
            return std::nullopt;
        auto const days = value.get<uint64_t>();
        if (days < 1 || days > max_days)
            return std::nullopt;
        return days;
    }

    // Builds the full video form and keeps three of its fields, so the calendar's video shows the
    // same id, title and thumbnail address as elsewhere.
    Json next_video_json(AppState const& state, VideoSummary const& video)
    {
        auto const full = video_json(state, video);
        return Json { { "id", full["id"] }, { "title", full["title"] }, { "thumbnailUrl", full["thumbnailUrl"] } };
    }

}

Result<HttpResponse> get_schedule(AppState const& state)
{
    auto const root = TRY(storage_root(*state.config));
    auto const channels = TRY(list_channels_sorted(root));
    std::vector<Json> entries;
    for (auto const& channel : channels) {
        if (!channel.visible)
            continue;
        // Read with the channel's other settings, so both come from one save.
        auto const days = publishing_days(channel.days);
        if (!days)
            continue;
        auto const videos = TRY(list_channel_videos(channel));
        VideoSummary const* last = nullptr;
        int64_t last_ms = 0;
        for (auto const& video : videos) {
            if (!video.uploaded_at)
                continue;
            // A time that does not parse counts as 0. The `>=` lets the later of two equal times
            // win, so among several unparsable times the last one in the list is kept.
            auto const ms = parse_rfc3339_millis(*video.uploaded_at).value_or(0);
            if (!last || ms >= last_ms) {
                last = &video;
                last_ms = ms;
            }
        }
        if (!last)
            continue;
        Json next = nullptr;
        for (auto const& video : videos)
            if (!video.uploaded) {
                next = next_video_json(state, video);
                break;
            }
        entries.push_back(Json {
            { "channel", channel_json(state, channel) },
            { "days", *days },
            { "lastUploadedAt", *last->uploaded_at },
            { "video", std::move(next) },
        });
    }
    return json_response(entries);
}

}
