#include "api/video_json.hpp"

#include "api/channel_json.hpp"
#include "files/name_parts.hpp"
#include "store/video_media.hpp"

namespace morvane {

namespace {

    std::string file_url(AppState const& state, std::string_view channel_id, std::string_view video_id,
        std::string_view kind, MediaFile const& file)
    {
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

}

Json video_json(AppState const& state, VideoSummary const& video)
{
    Json thumbnail_url = nullptr;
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
    bool const merged = file.name == merged_audio_name;
    Json merged_from = nullptr;
    if (merged) {
        merged_from = Json::array();
        for (auto const& source : merged_sources)
            merged_from.push_back(std::string(file_stem(source)));
    }
    return Json {
        { "id", file.id },
        { "videoId", video_id },
        { "name", file_stem(file.name) },
        { "type", file.mime },
        { "size", file.size },
        { "duration", nullptr },
        { "source", merged ? "merged" : "original" },
        { "mergedFrom", std::move(merged_from) },
        { "url", file_url(state, channel_id, video_id, "/audio", file) },
        { "createdAt", file.created_at },
    };
}

Json image_json(
    AppState const& state, SizedMediaFile const& image, std::string_view channel_id, std::string_view video_id)
{
    auto const& file = image.file;
    return Json {
        { "id", file.id },
        { "videoId", video_id },
        { "name", file_stem(file.name) },
        { "type", file.mime },
        { "size", file.size },
        { "width", optional_number(image.size ? std::optional(image.size->width) : std::nullopt) },
        { "height", optional_number(image.size ? std::optional(image.size->height) : std::nullopt) },
        { "url", file_url(state, channel_id, video_id, "/images", file) },
        { "createdAt", file.created_at },
    };
}

Json clip_json(AppState const& state, MediaFile const& file, std::string_view channel_id, std::string_view video_id)
{
    return Json {
        { "id", file.id },
        { "videoId", video_id },
        { "name", file_stem(file.name) },
        { "type", file.mime },
        { "size", file.size },
        { "url", file_url(state, channel_id, video_id, "/videos", file) },
        { "createdAt", file.created_at },
    };
}

Json render_json(AppState const& state, MediaFile const& file, std::string_view channel_id, std::string_view video_id)
{
    return Json {
        { "id", file.id },
        { "name", file_stem(file.name) },
        { "type", file.mime },
        { "size", file.size },
        { "url", file_url(state, channel_id, video_id, "/editor/videos", file) },
    };
}

}
