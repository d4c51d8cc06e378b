/*
 * Lists, finds, stores and deletes a video's media files by first resolving the video folder from
 * the root and the two identifiers, then working in its top folder, "images" or "video". Listings
 * and lookups pass list_media_files and find_media_file a per-kind function that maps an extension
 * to a MIME type. Stores choose a free name, create or move the file under it, and look it up
 * again to return it. Only store_merged_audio writes settings.json, and it does so under the
 * video's lock.
 */
#include "store/video_media.hpp"

#include "files/file_head.hpp"
#include "files/file_io.hpp"
#include "files/file_names.hpp"
#include "files/file_types.hpp"
#include "files/json_file.hpp"
#include "files/name_parts.hpp"
#include "i18n/translate.hpp"
#include "store/identifiers.hpp"
#include "store/storage_root.hpp"
#include "store/videos.hpp"
#include "text/natural_order.hpp"
#include "text/rfc3339.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace morvane {

namespace fs = std::filesystem;

namespace {

    // The first free name for an ordinary upload. The joined audio's name is never handed
    // out, present or not, so a later join cannot replace the user's own file.
    std::string free_upload_name(fs::path const& folder, std::string_view wanted)
    {
        // unique_file_name hands back the joined audio's name only when that was the wanted name
        // and it is free; such an upload then gets stem + " (2)" + extension, or " (3)" if that is
        // taken too.
        auto name = unique_file_name(folder, wanted);
        if (name != merged_audio_name)
            return name;
        std::string const stem(file_stem(merged_audio_name));
        std::string const extension(file_extension(merged_audio_name));
        for (uint64_t counter = 2;; ++counter) {
            name = stem + " (" + std::to_string(counter) + ")" + extension;
            if (!name_taken(folder / name))
                return name;
        }
    }

}

fs::path images_dir(fs::path const& video_folder)
{
    return video_folder / "images";
}

fs::path clips_dir(fs::path const& video_folder)
{
    return video_folder / "video";
}

Result<std::vector<MediaFile>> list_audio_files(
    fs::path const& root, std::string_view channel_id, std::string_view video_id)
{
    return list_media_files(TRY(video_dir(root, channel_id, video_id)), audio_mime_from_extension);
}

Result<std::vector<MediaFile>> list_render_files(
    fs::path const& root, std::string_view channel_id, std::string_view video_id)
{
    return list_media_files(TRY(video_dir(root, channel_id, video_id)), video_mime_from_extension);
}

Result<std::vector<SizedMediaFile>> list_images_with_size(
    fs::path const& root, std::string_view channel_id, std::string_view video_id)
{
    // This listing keeps folder order, unlike list_image_names; each listed file is passed on with
    // its size read by read_image_size.
    auto files
        = TRY(list_media_files(images_dir(TRY(video_dir(root, channel_id, video_id))), image_mime_from_extension));
    std::vector<SizedMediaFile> images;
    images.reserve(files.size());
    for (auto& file : files)
        images.push_back(read_image_size(std::move(file)));
    return images;
}

Result<std::vector<std::string>> list_image_names(
    fs::path const& root, std::string_view channel_id, std::string_view video_id)
{
    auto files
        = TRY(list_media_files(images_dir(TRY(video_dir(root, channel_id, video_id))), image_mime_from_extension));
    std::vector<std::string> names;
    names.reserve(files.size());
    for (auto& file : files)
        names.push_back(std::move(file.name));
    // Sorted in natural order after the folder listing. list_clip_files sorts the same way, and
    // list_clip_names reuses its order.
    sort_natural(names, [](std::string const& name) -> std::string_view { return name; });
    return names;
}

Result<std::vector<MediaFile>> list_clip_files(
    fs::path const& root, std::string_view channel_id, std::string_view video_id)
{
    auto files
        = TRY(list_media_files(clips_dir(TRY(video_dir(root, channel_id, video_id))), video_mime_from_extension));
    sort_natural(files, [](MediaFile const& file) -> std::string_view { return file.name; });
    return files;
}

Result<std::vector<std::string>> list_clip_names(
    fs::path const& root, std::string_view channel_id, std::string_view video_id)
{
    auto files = TRY(list_clip_files(root, channel_id, video_id));
    std::vector<std::string> names;
    names.reserve(files.size());
    for (auto& file : files)
        names.push_back(std::move(file.name));
    return names;
}

Result<MediaFile> find_audio_file(
    fs::path const& root, std::string_view channel_id, std::string_view video_id, std::string_view id)
{
    return find_media_file(TRY(video_dir(root, channel_id, video_id)), audio_mime_from_extension, id, "audio");
}

Result<MediaFile> find_render_file(
    fs::path const& root, std::string_view channel_id, std::string_view video_id, std::string_view id)
{
    return find_media_file(TRY(video_dir(root, channel_id, video_id)), video_mime_from_extension, id, "videoFile");
}

Result<MediaFile> find_image_file(
    fs::path const& root, std::string_view channel_id, std::string_view video_id, std::string_view id)
{
    return find_media_file(
        images_dir(TRY(video_dir(root, channel_id, video_id))), image_mime_from_extension, id, "image");
}

// Clips reuse the render kind, so a missing clip is reported as "notFound.videoFile".
Result<MediaFile> find_clip_file(
    fs::path const& root, std::string_view channel_id, std::string_view video_id, std::string_view id)
{
    return find_media_file(
        clips_dir(TRY(video_dir(root, channel_id, video_id))), video_mime_from_extension, id, "videoFile");
}

Result<void> delete_audio_file(
    fs::path const& root, std::string_view channel_id, std::string_view video_id, std::string_view id)
{
    // Looking the id up first means only a listed audio file of this video can be removed; an
    // unknown id is NotFound.
    auto const file = TRY(find_audio_file(root, channel_id, video_id, id));
    std::error_code error;
    // remove returns false without an error when the file vanished after the lookup, and that
    // counts as success.
    if (!fs::remove(file.path, error) && error)
        return std::unexpected(internal_from_io(error));
    return {};
}

Result<MediaFile> store_audio_in_folder(
    fs::path const& folder, std::string_view file_name, std::string_view extension, std::string_view bytes)
{
    std::string const wanted = sanitize_file_name(file_stem(file_name), "Аудіо") + std::string(extension);
    // Each candidate is created exclusively, so a name another store takes in the meantime fails
    // that attempt instead of being overwritten; free_upload_name keeps the joined audio's name
    // out of the candidates.
    auto const name = TRY(store_under_free_name(
        folder, wanted, [&](fs::path const& target) { return create_file_exclusively(target, bytes); },
        free_upload_name));
    // The stored file is looked up again by its identifier, so the caller gets the same record a
    // listing would show.
    return find_media_file(folder, audio_mime_from_extension, media_id(name), "audio");
}

Result<MediaFile> store_audio_file(fs::path const& root, std::string_view channel_id, std::string_view video_id,
    std::string_view file_name, std::string_view extension, std::string_view bytes)
{
    return store_audio_in_folder(TRY(video_dir(root, channel_id, video_id)), file_name, extension, bytes);
}

Result<MediaFile> store_render(
    fs::path const& root, std::string_view channel_id, std::string_view video_id, fs::path const& part_file)
{
    // The video's record supplies both the title used as the name and the folder the file goes
    // into.
    auto const video = TRY(get_video(root, channel_id, video_id));
    std::string const wanted = sanitize_file_name(video.title, "Відео") + ".mp4";
    // No name chooser is passed, unlike audio uploads; rename_no_replace refuses an existing
    // target, so an earlier render is never replaced.
    auto const name = TRY(store_under_free_name(
        video.path, wanted, [&](fs::path const& target) { return rename_no_replace(part_file, target); }));
    return find_media_file(video.path, video_mime_from_extension, media_id(name), "videoFile");
}

Result<MediaFile> store_merged_audio(fs::path const& root, std::string_view channel_id, std::string_view video_id,
    fs::path const& part_file, std::span<std::string const> sources)
{
    auto const head = read_file_head(part_file, 12);
    // A failed read or fewer than 12 bytes also rejects the file, before any folder lookup or
    // lock.
    if (!head || head->size() < 12 || sniff_audio_mime(*head) != "audio/wav") {
        std::error_code ignored;
        fs::remove(part_file, ignored);
        return std::unexpected(AppError::bad_request(translate("mergedNotWav")));
    }
    auto const folder = TRY(video_dir(root, channel_id, video_id));
    // Held until return, so the move and the settings read-change-write form one step for other
    // holders of this lock.
    auto const lock = lock_video(folder);
    std::error_code error;
    // Unlike the stores above, this rename replaces an existing joined audio.
    fs::rename(part_file, folder / merged_audio_name, error);
    if (error)
        return std::unexpected(internal_from_io(error));

    // A missing settings.json starts from an empty object.
    auto settings = TRY(read_json_object_file(settings_path(folder))).value_or(Json::object());
    Json record = Json::object();
    record["file"] = merged_audio_name;
    record["sources"] = Json::array();
    for (auto const& source : sources)
        record["sources"].push_back(source);
    record["createdAt"] = format_timestamp(std::chrono::system_clock::now());
    // The whole mergedAudio record is replaced, with its sources in the given order, so no earlier
    // source list survives.
    settings["mergedAudio"] = std::move(record);
    TRY(write_json_file(settings_path(folder), settings));
    return find_media_file(folder, audio_mime_from_extension, media_id(merged_audio_name), "audio");
}

Result<std::vector<std::string>> read_merged_audio_info(
    fs::path const& root, std::string_view channel_id, std::string_view video_id)
{
    auto const folder = TRY(video_dir(root, channel_id, video_id));
    auto const settings = TRY(read_json_object_file(settings_path(folder)));
    std::vector<std::string> names;
    // Each guard returns the empty list: no file, no object record, or no sources array.
    if (!settings)
        return names;
    auto const record = settings->find("mergedAudio");
    if (record == settings->end() || !record->is_object())
        return names;
    auto const list = record->find("sources");
    if (list == record->end() || !list->is_array())
        return names;
    // Non-string items are skipped; for example, ["a.wav", 3, "b.wav"] gives ["a.wav", "b.wav"].
    for (auto const& item : *list)
        if (item.is_string())
            names.push_back(item.get<std::string>());
    return names;
}

Result<std::optional<Json>> read_editor_project(
    fs::path const& root, std::string_view channel_id, std::string_view video_id)
{
    // The editor document sits at the top of the video folder beside the media; an absent file
    // comes back as none rather than as an error.
    return read_json_object_file(TRY(video_dir(root, channel_id, video_id)) / editor_project_file_name);
}

Result<void> write_editor_project(
    fs::path const& root, std::string_view channel_id, std::string_view video_id, Json const& document)
{
    return write_json_file(TRY(video_dir(root, channel_id, video_id)) / editor_project_file_name, document);
}

}
