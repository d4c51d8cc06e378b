#pragma once

// The new-video and video-update form: read from the request body's fields and checked.

#include "error/app_error.hpp"
#include "http/request_body.hpp"
#include "store/videos.hpp"

#include <cstddef>

namespace morvane {

inline constexpr std::size_t max_script_characters = 50000;
inline constexpr std::size_t max_transcript_characters = 100000;
inline constexpr std::size_t max_generation_characters = 1000000;

// Title (trimmed, 1 to 100 characters, field "title"), the three texts with their limits,
// the thumbnail picture (a new picture, else keep) and `uploaded` ("1" or "0", else not
// given). `scenes` holds a JSON scene list; text that is not one is refused with
// "scenesInvalid".
Result<VideoForm> read_video_form(FormData const& form);

// The update route's thumbnail rule: a picture wins; without one, `removeThumbnail`
// exactly "1" removes the stored thumbnail; anything else keeps it.
void apply_remove_thumbnail(FormData const& form, VideoForm& video_form);

}
