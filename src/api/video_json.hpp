#pragma once

// The one JSON form of a video and of each kind of video file in every answer, with file
// URLs that carry a version value so that a rewritten file gets a new address.

#include "api/app_state.hpp"
#include "store/media_files.hpp"
#include "store/videos.hpp"

#include "json/json.hpp"
#include <span>
#include <string>
#include <string_view>

namespace morvane {

Json video_json(AppState const& state, VideoSummary const& video);

// `merged_sources`: the file names the joined audio was made of; only the joined audio shows them.
Json audio_json(AppState const& state, MediaFile const& file, std::string_view channel_id, std::string_view video_id,
    std::span<std::string const> merged_sources);
Json image_json(
    AppState const& state, SizedMediaFile const& image, std::string_view channel_id, std::string_view video_id);
Json clip_json(AppState const& state, MediaFile const& file, std::string_view channel_id, std::string_view video_id);
Json render_json(AppState const& state, MediaFile const& file, std::string_view channel_id, std::string_view video_id);

}
