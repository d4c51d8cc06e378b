#pragma once

// The scene rows of the video route table: the scene list with the media of each scene,
// its replacement, the prompts of single scenes, and the deletes that re-attach media.

#include "api/app_state.hpp"
#include "api/video_route_context.hpp"
#include "store/media_files.hpp"

#include "json/json.hpp"
#include <cstddef>
#include <string_view>
#include <vector>

namespace morvane {

inline constexpr std::size_t scenes_body_limit = 8388608;
inline constexpr std::size_t scene_prompts_body_limit = 8388608;

// Each stored scene with `imageItems` and `videoItems`: the records of the gallery images
// and clips that its `images` and `videos` name, in that order; names without a file are
// left out. Elements that are not objects pass unchanged.
std::vector<Json> enrich_scene_media(AppState const& state, std::vector<Json> scenes,
    std::vector<SizedMediaFile> const& images, std::vector<MediaFile> const& clips, std::string_view channel_id,
    std::string_view video_id);

Result<HttpResponse> scene_list_answer(VideoRouteContext const& route);
Result<HttpResponse> save_scenes_answer(VideoRouteContext const& route);
Result<HttpResponse> save_scene_prompts_answer(VideoRouteContext const& route);
Result<HttpResponse> delete_scene_image_answer(VideoRouteContext const& route);
Result<HttpResponse> delete_image_answer(VideoRouteContext const& route);
Result<HttpResponse> delete_clip_answer(VideoRouteContext const& route);

}
