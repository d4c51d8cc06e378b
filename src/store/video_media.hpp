#pragma once

// A video's media files: audio at the top of the folder (uploads, voice-overs and the
// joined audio), rendered videos beside them, gallery images in "images", scene clips in
// "video", and the editor document "editor.json".

#include "error/app_error.hpp"
#include "store/media_files.hpp"

#include "json/json.hpp"
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// The apostrophe is U+02BC. No ordinary upload is stored under this name, so a later join
// never replaces a file the user uploaded.
inline constexpr std::string_view merged_audio_name = "Обʼєднане аудіо.wav";
inline constexpr std::string_view editor_project_file_name = "editor.json";

std::filesystem::path images_dir(std::filesystem::path const& video_folder);
std::filesystem::path clips_dir(std::filesystem::path const& video_folder);

// Listings in the folder's order unless said otherwise.
Result<std::vector<MediaFile>> list_audio_files(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id);
Result<std::vector<MediaFile>> list_render_files(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id);
Result<std::vector<SizedMediaFile>> list_images_with_size(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id);
// Natural order.
Result<std::vector<std::string>> list_image_names(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id);
Result<std::vector<MediaFile>> list_clip_files(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id);
Result<std::vector<std::string>> list_clip_names(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id);

// NotFound "notFound.audio" / "notFound.videoFile" / "notFound.image" for an identifier
// that names no listed file of the kind.
Result<MediaFile> find_audio_file(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id, std::string_view id);
Result<MediaFile> find_render_file(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id, std::string_view id);
Result<MediaFile> find_image_file(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id, std::string_view id);
Result<MediaFile> find_clip_file(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id, std::string_view id);

// Removes the file only; a joined-audio record that names it stays.
Result<void> delete_audio_file(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id, std::string_view id);

// Stores the bytes as sanitize_file_name(stem of `file_name`, "Аудіо") + `extension` under
// the first free name, taken atomically (never replacing a file another store just made).
Result<MediaFile> store_audio_file(std::filesystem::path const& root, std::string_view channel_id,
    std::string_view video_id, std::string_view file_name, std::string_view extension, std::string_view bytes);

// The same into a known video folder.
Result<MediaFile> store_audio_in_folder(std::filesystem::path const& video_folder, std::string_view file_name,
    std::string_view extension, std::string_view bytes);

// Moves a finished part file to "<title>.mp4" under a free name (never replacing a file).
// On failure the part file stays where it was.
Result<MediaFile> store_render(std::filesystem::path const& root, std::string_view channel_id,
    std::string_view video_id, std::filesystem::path const& part_file);

// Moves a finished part file over the joined audio and records its sources in
// settings.json (under the video's lock). A part file that is not WAV by its first 12
// bytes is deleted: BadRequest "mergedNotWav".
Result<MediaFile> store_merged_audio(std::filesystem::path const& root, std::string_view channel_id,
    std::string_view video_id, std::filesystem::path const& part_file, std::span<std::string const> sources);

// The string elements of mergedAudio.sources; empty in every other case.
Result<std::vector<std::string>> read_merged_audio_info(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id);

// The stored document (damaged or not an object: an empty object), or none without a file.
Result<std::optional<Json>> read_editor_project(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id);
Result<void> write_editor_project(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id, Json const& document);

}
