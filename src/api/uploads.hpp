#pragma once

// Chunked uploads: large files (a rendered video, the joined audio, a WAV for
// transcription) arrive as chunks written at their byte offsets into a part file
// ".<kind>-<id>.part" in the video folder; a finish turns the part file into the stored file.

#include "api/app_state.hpp"
#include "error/app_error.hpp"
#include "http/api_request.hpp"
#include "http/message.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace morvane {

inline constexpr std::size_t max_chunk_bytes = 33554432;
// No upload grows past this; a larger offset or end is refused before anything is written.
inline constexpr uint64_t max_upload_bytes = uint64_t { 1 } << 40;
inline constexpr std::chrono::seconds upload_idle_limit { 1800 };

std::string_view upload_kind_name(UploadKind kind);

// Discards, with their part files, every upload idle for longer than the limit and the
// left-over part files of this video folder that are older than it (a finish that failed
// on an earlier run); then opens a new upload: 201 {"id"}.
Result<HttpResponse> begin_upload(AppState const& state, std::filesystem::path const& root, std::string_view channel_id,
    std::string_view video_id, UploadKind kind);

// The body is the chunk; the query's `position` its byte offset.
Result<HttpResponse> put_upload_chunk(AppState const& state, ApiRequest const& request, std::string_view channel_id,
    std::string_view video_id, std::string_view upload_id, UploadKind kind);

// Takes the upload out of the registry, flushes and closes its part file and gives its path.
// An upload that received no byte, or one of whose chunks failed to be written, is refused
// with `uploadIncomplete` and its part file deleted.
Result<std::filesystem::path> finish_upload(AppState const& state, std::string_view channel_id,
    std::string_view video_id, std::string_view upload_id, UploadKind kind);

// 204 in every case; a matching upload is discarded with its part file.
HttpResponse cancel_upload(AppState const& state, std::string_view channel_id, std::string_view video_id,
    std::string_view upload_id, UploadKind kind);

Result<HttpResponse> finish_render_upload(AppState const& state, std::filesystem::path const& root,
    std::string_view channel_id, std::string_view video_id, std::string_view upload_id);

Result<HttpResponse> finish_merged_upload(AppState const& state, ApiRequest const& request,
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id,
    std::string_view upload_id);

// The part files of every kind in `folder` that have not changed for longer than the idle
// limit before `now`: what a program that was killed mid-upload left behind.
void remove_stale_part_files(std::filesystem::path const& folder, std::filesystem::file_time_type now);

// The `position` value: an optional "+" and ASCII digits, at most 2^64 - 1; else none.
std::optional<uint64_t> parse_upload_position(std::string_view text);

}
