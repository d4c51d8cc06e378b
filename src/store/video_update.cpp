/*
 * Applies a partial video form to one stored video folder. `update_video` finds the folder, holds
 * its lock across the whole read-change-write, and loads the folder once through
 * `load_video_folder`, which may already complete missing settings keys. It then changes the
 * in-memory settings and side text files for each form field present. Finally it writes
 * settings.json once and reads the summary back. `save_video_transcript` is that same path with
 * only the transcript set.
 */
#include "files/json_file.hpp"
#include "files/text_file.hpp"
#include "store/scene_store.hpp"
#include "store/storage_root.hpp"
#include "store/videos.hpp"
#include "text/rfc3339.hpp"

namespace morvane {

namespace fs = std::filesystem;

namespace {

    // Both texts empty means an absent file stays absent, while clearing a non-empty text still
    // writes an empty file.
    Result<void> write_text_unless_both_empty(fs::path const& path, std::string const& next, std::string const& old)
    {
        if (next.empty() && old.empty())
            return {};
        return write_text_file(path, next);
    }

}

Result<VideoSummary> update_video(
    fs::path const& root, std::string_view channel_id, std::string_view video_id, VideoForm const& form)
{
    auto const folder = TRY(video_dir(root, channel_id, video_id));
    // Held until return, so the final read-back sees no other writer's half-done change.
    auto const lock = lock_video(folder);
    auto const folder_name = folder.filename().string();
    // The completion of a file that lacks keys and the change go to disk in one write.
    auto loaded = TRY(load_video_folder(channel_id, folder, folder_name));
    auto const& old = loaded.video;
    auto& settings = loaded.settings;

    // Stamped on every update, even when the form carries no field.
    settings["updatedAt"] = format_timestamp(std::chrono::system_clock::now());
    if (form.title)
        settings["title"] = *form.title;
    if (form.uploaded) {
        settings["uploaded"] = *form.uploaded;
        // Unpublishing drops the time, but sending true again keeps the first upload time because
        // it is only set on a false-to-true change.
        if (!*form.uploaded)
            settings.erase("uploadedAt");
        else if (!old.uploaded)
            settings["uploadedAt"] = format_timestamp(std::chrono::system_clock::now());
    }
    if (!std::holds_alternative<KeepPicture>(form.thumbnail)) {
        std::optional<std::string> old_file;
        // A stored thumbnail that is not a bare file name is not passed on as a file to replace.
        if (old.thumbnail && is_bare_file_name(*old.thumbnail))
            old_file = old.thumbnail;
        std::optional<ImageData> image;
        if (auto const* data = std::get_if<ImageData>(&form.thumbnail))
            image = *data;
        auto const stored = TRY(replace_image_file(folder, video_thumbnail_base_name, old_file, image));
        // A removal leaves `image` empty, so no stored name comes back and the key becomes null.
        if (stored)
            settings["thumbnail"] = *stored;
        else
            settings["thumbnail"] = nullptr;
    }
    if (form.script)
        TRY(write_text_unless_both_empty(folder / script_file_name, *form.script, old.script));
    // Decided before any file is written and only when scenes come with the transcript, since it
    // only steers the scene and prompt steps below.
    bool const transcript_changed
        = form.transcript && form.scenes && is_new_transcript(old.transcript, *form.transcript);
    // A missing transcript file is created empty even when the form has no transcript, matching
    // what a repairing read does.
    if (form.transcript || loaded.transcript_missing)
        TRY(write_text_file(folder / transcript_file_name, form.transcript.value_or("")));
    if (form.generation_result)
        TRY(write_text_unless_both_empty(
            folder / generation_file_name, *form.generation_result, old.generation_result));
    if (form.scenes)
        TRY(put_posted_scenes(root, channel_id, video_id, settings, *form.scenes, transcript_changed));
    if (form.generation_result)
        put_generation_prompts(
            settings, *form.generation_result, transcript_changed || *form.generation_result != old.generation_result);

    // The single settings write, after the scene and prompt steps have changed `settings`.
    TRY(write_json_file(settings_path(folder), settings));
    return read_video_summary(channel_id, folder, folder_name, true);
}

Result<void> save_video_transcript(
    fs::path const& root, std::string const& channel_id, std::string const& video_id, std::string const& transcript)
{
    // Every other field stays absent and the thumbnail stays kept, so besides the transcript only
    // updatedAt and any completed keys change.
    VideoForm form;
    form.transcript = transcript;
    TRY(update_video(root, channel_id, video_id, form));
    return {};
}

}
