#pragma once

// The handlers of the video route table's rows, one per row (the upload rows call
// api/uploads.hpp directly).

#include "api/video_route_context.hpp"

#include "json/json.hpp"
#include <cstddef>
#include <string>
#include <string_view>

namespace morvane {

inline constexpr std::size_t new_video_form_limit = 3145728;
inline constexpr std::size_t video_update_form_limit = 8194304;
inline constexpr std::size_t editor_project_limit = 2097152;
inline constexpr std::size_t audio_body_limit = 52494336;
inline constexpr std::size_t max_audio_bytes = 52428800;

Result<HttpResponse> list_videos_answer(VideoRouteContext const& route);
Result<HttpResponse> create_video_answer(VideoRouteContext const& route);
Result<HttpResponse> get_video_answer(VideoRouteContext const& route);
Result<HttpResponse> update_video_answer(VideoRouteContext const& route);
Result<HttpResponse> list_audio_answer(VideoRouteContext const& route);
Result<HttpResponse> upload_audio(VideoRouteContext const& route);
Result<HttpResponse> audio_file_answer(VideoRouteContext const& route);
Result<HttpResponse> delete_audio_answer(VideoRouteContext const& route);
Result<HttpResponse> list_images_answer(VideoRouteContext const& route);
Result<HttpResponse> image_file_answer(VideoRouteContext const& route);
Result<HttpResponse> save_image_copy(VideoRouteContext const& route);
Result<HttpResponse> clip_file_answer(VideoRouteContext const& route);
Result<HttpResponse> thumbnail_answer(VideoRouteContext const& route);
Result<HttpResponse> read_editor_project_answer(VideoRouteContext const& route);
Result<HttpResponse> write_editor_project_answer(VideoRouteContext const& route);
Result<HttpResponse> editor_videos_answer(VideoRouteContext const& route);
Result<HttpResponse> render_file_answer(VideoRouteContext const& route);

// The stored audio extension for an upload: the name's own (lower-cased) when it maps to
// the sniffed type, else the sniffed type's.
std::string audio_extension_for(std::string_view file_name, std::string_view sniffed_mime);

// Row 26's test: a JSON object whose `version` is the integer 1 and whose `clips` is an array.
bool keep_if_version_one(Json const& document);

}
