/*
 * Reads, lists, creates and locates the video folders of a channel. `load_video_folder` reads
 * every file of a folder once and derives both the summary and the settings completed with
 * defaults. `read_video_summary` adds the optional repair writes on top of it. `get_video`,
 * `create_video` and `video_thumbnail_path` read with repair under the video lock, while listing
 * reads without repair or lock. `create_video` picks the next folder number under the channel's
 * settings lock so concurrent creations cannot collide.
 */
#include "store/videos.hpp"

#include "files/file_names.hpp"
#include "files/folders.hpp"
#include "files/json_file.hpp"
#include "files/text_file.hpp"
#include "i18n/translate.hpp"
#include "store/channels.hpp"
#include "store/identifiers.hpp"
#include "store/settings_lock.hpp"
#include "store/settings_repair.hpp"
#include "store/storage_root.hpp"
#include "text/natural_order.hpp"
#include "text/regex.hpp"
#include "text/rfc3339.hpp"
#include "text/unicode_text.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace morvane {

namespace fs = std::filesystem;

namespace {

    Regex const& number_prefix_re()
    {
        // Group 1 is the digit run before the dot. The pattern is compiled once on first use and
        // then shared.
        static Regex const pattern("^(\\d+)\\.\\s*");
        return pattern;
    }

    AppError invalid_folder_name()
    {
        // The error is tied to the form's title field.
        return AppError::validation(translate("invalidFolderName"), "title");
    }

    std::string now_timestamp()
    {
        return format_timestamp(std::chrono::system_clock::now());
    }

}

std::unique_lock<std::recursive_mutex> lock_video(fs::path const& video_folder)
{
    // The lock is keyed by the folder's settings file, so each video folder has its own lock.
    return lock_settings_file(settings_path(video_folder));
}

Result<LoadedVideo> load_video_folder(std::string_view channel_id, fs::path const& folder, std::string_view folder_name)
{
    auto stored = TRY(read_json_object_file(settings_path(folder)));
    auto const script = TRY(read_optional_text(folder / script_file_name));
    auto const transcript = TRY(read_optional_text(folder / transcript_file_name));
    auto const generation = TRY(read_optional_text(folder / generation_file_name));
    auto const times = TRY(folder_times(folder));

    VideoSummary video;
    video.id = folder_id(folder_name);
    video.channel_id = std::string(channel_id);
    video.path = folder;
    auto const title = optional_string_field(stored, "title");
    // A title that trims to nothing falls back to the folder name, so a stored "   " in folder "3.
    // Intro" reads as "3. Intro".
    video.title = title && !trim_unicode(*title).empty() ? *title : std::string(folder_name);
    // Missing times fall back to the folder's file-system times.
    video.created_at = optional_string_field(stored, "createdAt").value_or(times.created);
    video.updated_at = optional_string_field(stored, "updatedAt").value_or(times.modified);
    video.script = script.value_or("");
    video.transcript = transcript.value_or("");
    video.generation_result = generation.value_or("");
    auto const thumbnail = optional_string_field(stored, "thumbnail");
    // An empty stored name counts as no thumbnail in the summary, but the defaults below still
    // keep the stored value as it is.
    if (thumbnail && !thumbnail->empty())
        video.thumbnail = thumbnail;
    if (stored && stored->is_object()) {
        auto const uploaded = stored->find("uploaded");
        // Only a JSON boolean true counts as uploaded; a missing key or a string "true" gives
        // false.
        video.uploaded = uploaded != stored->end() && uploaded->is_boolean() && uploaded->get<bool>();
    }
    if (video.uploaded)
        video.uploaded_at = optional_string_field(stored, "uploadedAt");

    // These defaults mirror the derived values, so completing a file changes none of what the
    // summary reports.
    Json defaults = Json::object();
    defaults["title"] = video.title;
    if (thumbnail)
        defaults["thumbnail"] = *thumbnail;
    else
        defaults["thumbnail"] = nullptr;
    defaults["uploaded"] = video.uploaded;
    defaults["createdAt"] = video.created_at;
    defaults["updatedAt"] = video.updated_at;
    auto repaired = repaired_settings(stored, defaults);
    // A repaired value exists only when the stored object lacked one of the keys.
    bool const incomplete = repaired.has_value();
    Json settings = incomplete ? std::move(*repaired) : stored ? std::move(*stored) : Json::object();
    // `transcript_missing` lets writers create the file in the same locked pass.
    return LoadedVideo { std::move(video), std::move(settings), incomplete, !transcript };
}

std::optional<uint64_t> parse_number_capture(std::string_view folder_name)
{
    auto match = number_prefix_re().find(folder_name);
    if (!match)
        return std::nullopt;
    auto digits = *match->group(1);
    // Under PCRE2's Unicode mode `\d` also matches other scripts' digits, so this keeps only ASCII
    // 0 to 9.
    if (!std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    uint64_t value = 0;
    // A run larger than 64 bits, such as "18446744073709551616", fails with out of range and gives
    // none.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

Result<fs::path> video_dir(fs::path const& root, std::string_view channel_id, std::string_view video_id)
{
    auto const channel = TRY(channel_dir(root, channel_id));
    auto const folders = TRY(list_subfolders(channel));
    return channel / TRY(find_folder_by_id(folders, video_id, "video"));
}

Result<VideoSummary> read_video_summary(
    std::string_view channel_id, fs::path const& folder, std::string_view folder_name, bool repair)
{
    auto loaded = TRY(load_video_folder(channel_id, folder, folder_name));
    // Repair writes only what is lacking and never rewrites a complete folder.
    if (repair) {
        if (loaded.incomplete)
            TRY(write_json_file(settings_path(folder), loaded.settings));
        if (loaded.transcript_missing)
            TRY(write_text_file(folder / transcript_file_name, ""));
    }
    return std::move(loaded.video);
}

Result<VideoSummary> get_video(fs::path const& root, std::string_view channel_id, std::string_view video_id)
{
    auto const folder = TRY(video_dir(root, channel_id, video_id));
    auto const lock = lock_video(folder);
    return read_video_summary(channel_id, folder, folder.filename().string(), true);
}

Result<std::vector<VideoSummary>> list_videos(fs::path const& root, std::string_view channel_id)
{
    return list_channel_videos(TRY(get_channel(root, channel_id)));
}

Result<std::vector<VideoSummary>> list_channel_videos(Channel const& channel)
{
    auto const folders = TRY(list_subfolders(channel.path));
    std::vector<VideoSummary> videos;
    videos.reserve(folders.size());
    // One unreadable folder fails the whole listing.
    for (auto const& name : folders)
        videos.push_back(TRY(read_video_summary(channel.id, channel.path / name, name, false)));
    // Not-uploaded videos come first, then titles in natural order. The stable sort keeps the
    // folder listing order for ties.
    std::ranges::stable_sort(videos, [](VideoSummary const& a, VideoSummary const& b) {
        if (a.uploaded != b.uploaded)
            return !a.uploaded;
        return natural_cmp(a.title, b.title) < 0;
    });
    return videos;
}

Result<VideoSummary> create_video(fs::path const& root, std::string_view channel_id, VideoForm const& form)
{
    auto const channel = TRY(get_channel(root, channel_id));
    std::string const title = form.title.value_or("");
    // A title that `sanitize_file_name` would alter cannot become a folder name and is rejected
    // rather than changed.
    if (sanitize_file_name(title, "") != title)
        return std::unexpected(invalid_folder_name());

    // Two creations in one channel must not pick the same number.
    auto const channel_lock = lock_settings_file(settings_path(channel.path));
    auto const folders = TRY(list_subfolders(channel.path));
    auto const wanted = lower_case_full(title);
    std::optional<uint64_t> largest;
    // The number prefix is stripped before the case-insensitive compare, so "My Video" clashes
    // with "4. my video". With folders "1. A", "7. B" and "notes", `largest` ends at 7 and the new
    // number is 8.
    for (auto const& name : folders) {
        std::string_view rest = name;
        if (auto match = number_prefix_re().find(name))
            rest.remove_prefix(match->end());
        if (lower_case_full(rest) == wanted)
            return std::unexpected(AppError::validation(translate("videoExists"), "title"));
        if (auto number = parse_number_capture(name); number && (!largest || *number > *largest))
            largest = number;
    }
    // Adding one to the largest 64-bit value would wrap around to 0.
    if (largest == std::numeric_limits<uint64_t>::max())
        return std::unexpected(AppError::internal("no video number is left after " + std::to_string(*largest)));
    uint64_t const number = largest ? *largest + 1 : 1;

    std::string const folder_name = std::to_string(number) + ". " + title;
    if (!fits_file_name_limit(folder_name))
        return std::unexpected(invalid_folder_name());
    auto const folder = channel.path / folder_name;
    std::error_code error;
    // An existing folder makes this return false without an error code, which is reported as
    // file_exists.
    if (!fs::create_directory(folder, error))
        return std::unexpected(internal_from_io(error ? error : std::make_error_code(std::errc::file_exists)));
    auto const lock = lock_video(folder);

    auto const now = now_timestamp();
    std::optional<std::string> thumbnail;
    if (auto const* image = std::get_if<ImageData>(&form.thumbnail))
        thumbnail = TRY(replace_image_file(folder, video_thumbnail_base_name, std::nullopt, *image));

    Json settings = Json::object();
    settings["title"] = title;
    if (thumbnail)
        settings["thumbnail"] = *thumbnail;
    else
        settings["thumbnail"] = nullptr;
    settings["createdAt"] = now;
    settings["updatedAt"] = now;
    // Last, where the completion of a read would put it, so the file is written once.
    settings["uploaded"] = false;
    TRY(write_json_file(settings_path(folder), settings));
    // An empty script creates no file, matching the update path.
    if (form.script && !form.script->empty())
        TRY(write_text_file(folder / script_file_name, *form.script));
    // Always written, so the repairing read below finds no missing transcript.
    TRY(write_text_file(folder / transcript_file_name, form.transcript.value_or("")));
    return read_video_summary(channel_id, folder, folder_name, true);
}

Result<std::optional<fs::path>> video_thumbnail_path(
    fs::path const& root, std::string_view channel_id, std::string_view video_id)
{
    auto const video = TRY(get_video(root, channel_id, video_id));
    // A stored name with directory parts gives no path, so the result stays inside the video
    // folder.
    if (!video.thumbnail || !is_bare_file_name(*video.thumbnail))
        return std::optional<fs::path> {};
    return std::optional<fs::path> { video.path / *video.thumbnail };
}

}
