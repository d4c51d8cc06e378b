#pragma once

// A picture uploaded into a video's gallery: kept only when it is an image and its name
// ties it to one of the video's scenes.

#include "api/video_route_context.hpp"

#include <cstddef>

namespace morvane {

inline constexpr std::size_t gallery_body_limit = 10551296;
inline constexpr std::size_t max_gallery_image_bytes = 10485760;

// 201 with the stored image's record.
Result<HttpResponse> upload_gallery_image(VideoRouteContext const& route);

}
