#pragma once

// Videos: the sub-folders of a channel folder. A video's settings.json keeps its title,
// thumbnail, publishing flag and times; its texts live beside it (CR LF on disk, LF in
// memory). Folders are never renamed, so identifiers stay stable.

#include "error/app_error.hpp"
#include "scenes/scene.hpp"
#include "store/channels.hpp"
#include "store/picture_file.hpp"

#include "json/json.hpp"
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

inline constexpr std::string_view video_thumbnail_base_name = "thumbnail";
inline constexpr std::string_view script_file_name = "text.txt";
inline constexpr std::string_view transcript_file_name = "transcription.txt";
inline constexpr std::string_view generation_file_name = "generation.txt";

struct VideoSummary {
    std::string id; // folder_id of the folder name
    std::string channel_id; // as the caller gave it
    std::filesystem::path path;
    std::string title; // the stored title when it is a non-blank text, else the folder name
    std::string created_at;
    std::string updated_at;
    std::string script;
    std::string transcript;
    std::string generation_result;
    std::optional<std::string> thumbnail; // stored file name; none when absent or empty
    std::optional<std::string> uploaded_at; // only while uploaded
    bool uploaded { false };
};

// The checked new-video and video-update form; every field optional. The transcription job
// builds one with the transcript alone.
struct VideoForm {
    std::optional<std::string> title;
    std::optional<std::string> script;
    std::optional<std::string> transcript;
    std::optional<std::string> generation_result;
    std::optional<std::vector<Scene>> scenes;
    PictureChange thumbnail { KeepPicture {} };
    std::optional<bool> uploaded;
};

// The one lock of a video folder, held around every read-change-write of its settings.json
// (request tasks and the transcription thread alike). Recursive: an operation holding it
// may call others that take it again. Take it before the root settings lock, never after.
std::unique_lock<std::recursive_mutex> lock_video(std::filesystem::path const& video_folder);

Result<std::filesystem::path> video_dir(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id);

// One video folder as its files give it, each read once; `settings` is the settings file's
// content, completed with the defaults when it lacks one of its five keys (`incomplete`).
struct LoadedVideo {
    VideoSummary video;
    Json settings;
    bool incomplete { false };
    bool transcript_missing { false };
};
Result<LoadedVideo> load_video_folder(
    std::string_view channel_id, std::filesystem::path const& folder, std::string_view folder_name);

// Reads one video folder; with `repair` it completes a settings.json that lacks one of its
// five keys and creates a missing transcription.txt.
Result<VideoSummary> read_video_summary(
    std::string_view channel_id, std::filesystem::path const& folder, std::string_view folder_name, bool repair);

// Repairing read, under the video's lock.
Result<VideoSummary> get_video(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id);

// Every video of the channel, not repairing: not uploaded first, then by title in natural order.
Result<std::vector<VideoSummary>> list_videos(std::filesystem::path const& root, std::string_view channel_id);
// The same for a channel already read, without reading its settings again.
Result<std::vector<VideoSummary>> list_channel_videos(Channel const& channel);

// A new folder "n. title" (n one more than the largest numbered sub-folder). The form's
// title is already checked; its thumbnail is used only when it is a new picture.
Result<VideoSummary> create_video(
    std::filesystem::path const& root, std::string_view channel_id, VideoForm const& form);

// The thumbnail's path when the video has one with a plain file name (repairing read);
// whether the file exists is the caller's test.
Result<std::optional<std::filesystem::path>> video_thumbnail_path(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id);

// The number of a "12. Title" prefix: ASCII digits that fit 64 bits, else none.
std::optional<uint64_t> parse_number_capture(std::string_view folder_name);

// Applies the form to the stored video under its lock and reads it back.
Result<VideoSummary> update_video(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id, VideoForm const& form);

// The transcription job's save: `update_video` with the transcript alone.
Result<void> save_video_transcript(std::filesystem::path const& root, std::string const& channel_id,
    std::string const& video_id, std::string const& transcript);

}
