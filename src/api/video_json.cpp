/*
 * Builds the JSON answers for videos and their files. Each file URL is base_url plus the channel,
 * the video, a kind path and the file id, ending in a ?v= value taken from the file's modified
 * time, so the address changes when the file is rewritten. The thumbnail URL does the same with
 * the video's updated time. Audio, image and clip records share one base record, to which
 * media_record adds each kind's own fields.
 */
#include "api/video_json.hpp"

#include "api/channel_json.hpp"
#include "files/name_parts.hpp"
#include "store/video_media.hpp"

namespace morvane {

namespace {

    std::string file_url(AppState const& state, std::string_view channel_id, std::string_view video_id,
        std::string_view kind, MediaFile const& file)
    {
        // Example: channel "c1", video "v1", kind "/audio", file id "a7" and modified_ms 123 give
        // base_url + "/channels/c1/videos/v1/audio/a7/file?v=123". The kind must carry its own
        // leading slash.
        std::string url = state.base_url;
        url += "/channels/";
        url += channel_id;
        url += "/videos/";
        url += video_id;
        url += kind;
        url += '/';
        url += file.id;
        url += "/file?v=";
        url += std::to_string(file.modified_ms);
        return url;
    }

    Json optional_text(std::optional<std::string> const& text)
    {
        return text ? Json(*text) : Json(nullptr);
    }

    Json optional_number(std::optional<uint32_t> value)
    {
        return value ? Json(*value) : Json(nullptr);
    }

    // A video's media file: the fields every kind begins with, the kind's `own` ones, then
    // its address and creation time.
    Json media_record(AppState const& state, MediaFile const& file, std::string_view channel_id,
        std::string_view video_id, std::string_view kind, Json own)
    {
        Json record {
            { "id", file.id },
            { "videoId", video_id },
            { "name", file_stem(file.name) },
            { "type", file.mime },
            { "size", file.size },
        };
        // The kind's own fields are copied over the common ones, so a field with the same key
        // would replace the common one. url and createdAt are set afterwards and cannot be
        // replaced.
        for (auto& [key, value] : own.items())
            record[key] = std::move(value);
        record["url"] = file_url(state, channel_id, video_id, kind, file);
        record["createdAt"] = file.created_at;
        return record;
    }

}

Json video_json(AppState const& state, VideoSummary const& video)
{
    Json thumbnail_url = nullptr;
    // thumbnailUrl stays null without a thumbnail. Its version comes from updated_at, so any
    // update of the video changes the address.
    if (video.thumbnail)
        thumbnail_url = state.base_url + "/channels/" + video.channel_id + "/videos/" + video.id
            + "/thumbnail?v=" + std::to_string(version_from_timestamp(video.updated_at));
    return Json {
        { "id", video.id },
        { "channelId", video.channel_id },
        { "title", video.title },
        { "script", video.script },
        { "transcript", video.transcript },
        { "generationResult", video.generation_result },
        { "createdAt", video.created_at },
        { "updatedAt", video.updated_at },
        { "uploaded", video.uploaded },
        { "uploadedAt", optional_text(video.uploaded_at) },
        { "thumbnailUrl", std::move(thumbnail_url) },
    };
}

Json audio_json(AppState const& state, MediaFile const& file, std::string_view channel_id, std::string_view video_id,
    std::span<std::string const> merged_sources)
{
    // The joined audio is recognised by its file name alone. Only it gets mergedFrom, the stems of
    // its sources; every other file has null there and source "original". duration is always null.
    bool const merged = file.name == merged_audio_name;
    Json merged_from = nullptr;
    if (merged) {
        merged_from = Json::array();
        for (auto const& source : merged_sources)
            merged_from.push_back(std::string(file_stem(source)));
    }
    return media_record(state, file, channel_id, video_id, "/audio",
        Json {
            { "duration", nullptr },
            { "source", merged ? "merged" : "original" },
            { "mergedFrom", std::move(merged_from) },
        });
}

Json image_json(
    AppState const& state, SizedMediaFile const& image, std::string_view channel_id, std::string_view video_id)
{
    return media_record(state, image.file, channel_id, video_id, "/images",
        Json {
            { "width", optional_number(image.size ? std::optional(image.size->width) : std::nullopt) },
            { "height", optional_number(image.size ? std::optional(image.size->height) : std::nullopt) },
        });
}

Json clip_json(AppState const& state, MediaFile const& file, std::string_view channel_id, std::string_view video_id)
{
    return media_record(state, file, channel_id, video_id, "/videos", Json::object());
}

Json render_json(AppState const& state, MediaFile const& file, std::string_view channel_id, std::string_view video_id)
{
    // Render records carry no videoId or createdAt, and their URL goes under /editor/videos.
    return Json {
        { "id", file.id },
        { "name", file_stem(file.name) },
        { "type", file.mime },
        { "size", file.size },
        { "url", file_url(state, channel_id, video_id, "/editor/videos", file) },
    };
}

}
