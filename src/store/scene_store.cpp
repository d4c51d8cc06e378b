/*
 * Keeps a video's scene list in its settings.json in step with the prompts and with the image and
 * clip files in its folder. A change takes the video lock, reads the settings, rebuilds or patches
 * the "scenes" array, attaches current media names through attach_media, and writes once. Uploads
 * and deletions end with refresh_scene_media, so the array names what is on disk.
 * put_posted_scenes and put_generation_prompts only change a settings object in memory and leave
 * the write to the caller.
 */
#include "store/scene_store.hpp"

#include "files/file_io.hpp"
#include "files/file_names.hpp"
#include "files/file_types.hpp"
#include "files/json_file.hpp"
#include "files/name_parts.hpp"
#include "files/text_file.hpp"
#include "scenes/media_matching.hpp"
#include "scenes/prompt_matching.hpp"
#include "scenes/scene_list.hpp"
#include "scenes/scene_script.hpp"
#include "store/identifiers.hpp"
#include "store/storage_root.hpp"
#include "store/video_media.hpp"
#include "store/videos.hpp"
#include "text/unicode_text.hpp"

#include <algorithm>

namespace morvane {

namespace fs = std::filesystem;

namespace {

    // " (" + the longest 64-bit counter + ")".
    constexpr std::size_t max_counter_bytes = 23;

    // A missing settings file reads as an empty object, so the next write creates it.
    Result<Json> read_settings(fs::path const& folder)
    {
        return TRY(read_json_object_file(settings_path(folder))).value_or(Json::object());
    }

    // fs::remove returns false without an error for a path already gone, which counts as success.
    Result<void> remove_file(fs::path const& path)
    {
        std::error_code error;
        if (!fs::remove(path, error) && error)
            return std::unexpected(internal_from_io(error));
        return {};
    }

    Result<void> rename_file(fs::path const& from, fs::path const& to)
    {
        std::error_code error;
        fs::rename(from, to, error);
        if (error)
            return std::unexpected(internal_from_io(error));
        return {};
    }

    // Lists image and clip names afresh and lets assign_scene_media match them onto the scenes in
    // place.
    Result<void> attach_media(
        fs::path const& root, std::string_view channel_id, std::string_view video_id, Json& scenes)
    {
        auto const images = TRY(list_image_names(root, channel_id, video_id));
        auto const clips = TRY(list_clip_names(root, channel_id, video_id));
        assign_scene_media(scenes, images, clips);
        return {};
    }

    // After the scene image with the stem `removed_stem` is gone, the first remaining image
    // of its scene takes the scene key's name, with its clips, unless one already has it.
    Result<void> give_key_name_to_next_image(fs::path const& root, std::string_view channel_id,
        std::string_view video_id, fs::path const& folder, std::string_view removed_stem)
    {
        auto const scenes = TRY(read_scenes(root, channel_id, video_id));
        SceneMatcher const matcher(scenes);
        // An image that matches no scene, or a scene without a text key, needs no renaming.
        auto const number = matcher.match(removed_stem);
        if (!number)
            return {};
        auto const scene = std::ranges::find_if(scenes, [&](Json const& s) { return scene_number(s) == number; });
        auto const* key = scene == scenes.end() ? nullptr : json_string(*scene, "key");
        if (!key)
            return {};

        auto names = TRY(list_image_names(root, channel_id, video_id));
        // Keeps only the remaining images of the same scene. If none remains, or one already bears
        // the key stem, nothing is renamed.
        std::erase_if(names, [&](std::string const& name) { return matcher.match(file_stem(name)) != number; });
        if (names.empty()
            || std::ranges::any_of(names, [&](std::string const& name) { return file_stem(name) == *key; }))
            return {};

        auto const& first = names.front();
        auto const new_name = rekeyed_image_name(first, *key);
        auto const images = images_dir(folder);
        // The rename is skipped rather than overwriting a file when there is no rekeyed name or
        // the target is in use.
        if (!new_name || name_taken(images / *new_name))
            return {};
        TRY(rename_file(images / first, images / *new_name));

        std::string const old_stem(file_stem(first));
        auto const clips = clips_dir(folder);
        // Clips follow their image from the old stem to the key. Each clip whose new name is free
        // is renamed; the others keep their names.
        for (auto const& clip : TRY(find_clip_files_by_stem(root, channel_id, video_id, old_stem))) {
            auto const clip_name = rekeyed_clip_name(clip.name, old_stem, *key);
            if (clip_name && !name_taken(clips / *clip_name))
                TRY(rename_file(clip.path, clips / *clip_name));
        }
        return {};
    }

}

Result<std::vector<Json>> read_scenes(fs::path const& root, std::string_view channel_id, std::string_view video_id)
{
    // A missing file or a "scenes" value that is not an array gives an empty list.
    auto const settings = TRY(read_settings(TRY(video_dir(root, channel_id, video_id))));
    auto const* scenes = json_member(settings, "scenes");
    if (!scenes || !scenes->is_array())
        return std::vector<Json> {};
    return std::vector<Json>(scenes->begin(), scenes->end());
}

Result<Json> read_flow(fs::path const& video_folder)
{
    return TRY(read_json_object_file(video_folder / flow_file_name)).value_or(Json::object());
}

Result<Json> save_scenes(
    fs::path const& root, std::string_view channel_id, std::string_view video_id, std::vector<Scene> scenes)
{
    auto const folder = TRY(video_dir(root, channel_id, video_id));
    auto const lock = lock_video(folder);
    auto settings = TRY(read_settings(folder));
    auto const* stored = json_member(settings, "scenes");

    Json list;
    // With scenes already stored, the prompts come from the stored generation answer, which
    // overwrites them; a missing answer file counts as empty text. Only when nothing is stored yet
    // do the flow file and the stored value seed the prompts.
    if (stored && stored->is_array() && !stored->empty()) {
        list = apply_flow_prompts(nullptr, Json::object(), std::move(scenes));
        auto const answer = TRY(read_optional_text(folder / generation_file_name)).value_or("");
        apply_parsed_prompts(list, parse_scene_script(answer), true);
    } else {
        auto const flow = TRY(read_flow(folder));
        list = apply_flow_prompts(stored, flow, std::move(scenes));
    }
    // Media is attached last, under the same lock, so it reflects the files on disk at write time.
    TRY(attach_media(root, channel_id, video_id, list));
    settings["scenes"] = list;
    TRY(write_json_file(settings_path(folder), settings));
    return list;
}

Result<void> refresh_scene_media(fs::path const& root, std::string_view channel_id, std::string_view video_id)
{
    auto const folder = TRY(video_dir(root, channel_id, video_id));
    auto const lock = lock_video(folder);
    auto settings = TRY(read_settings(folder));
    // A video without a "scenes" key is left unwritten.
    if (!settings.contains("scenes"))
        return {};
    TRY(attach_media(root, channel_id, video_id, settings["scenes"]));
    return write_json_file(settings_path(folder), settings);
}

std::string gallery_stored_stem(std::string_view uploaded_name, std::string_view mime)
{
    auto const stem = gallery_image_stem(uploaded_name);
    // Leaves room for the extension and the longest counter suffix, so the final name stays within
    // max_file_name_bytes. Example: with a four-byte extension, the stem gets max_file_name_bytes
    // - 27 bytes.
    auto const room = max_file_name_bytes - extension_from_mime(mime).size() - max_counter_bytes;
    return std::string(cut_at_char_boundary(stem, room));
}

Result<SizedMediaFile> save_gallery_image(fs::path const& root, std::string_view channel_id, std::string_view video_id,
    std::string_view uploaded_name, std::string_view mime, std::string_view bytes)
{
    auto const folder = images_dir(TRY(video_dir(root, channel_id, video_id)));
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return std::unexpected(internal_from_io(error));

    std::string const wanted = gallery_stored_stem(uploaded_name, mime) + std::string(extension_from_mime(mime));
    // create_file_exclusively never overwrites, and the name returned may differ from wanted. The
    // result is therefore looked up by the returned name.
    auto const name = TRY(store_under_free_name(
        folder, wanted, [&](fs::path const& target) { return create_file_exclusively(target, bytes); }));
    // The scene list is refreshed first. The returned record then comes from a fresh listing, with
    // its image size read from the file.
    TRY(refresh_scene_media(root, channel_id, video_id));
    return read_image_size(TRY(find_media_file(folder, image_mime_from_extension, media_id(name), "image")));
}

Result<void> delete_image_file(
    fs::path const& root, std::string_view channel_id, std::string_view video_id, std::string_view image_id)
{
    auto const lock = lock_video(TRY(video_dir(root, channel_id, video_id)));
    // The file is found by its media id under the video lock. A failed removal stops before the
    // scene refresh.
    TRY(remove_file(TRY(find_image_file(root, channel_id, video_id, image_id)).path));
    return refresh_scene_media(root, channel_id, video_id);
}

Result<void> delete_clip_file(
    fs::path const& root, std::string_view channel_id, std::string_view video_id, std::string_view clip_id)
{
    auto const lock = lock_video(TRY(video_dir(root, channel_id, video_id)));
    TRY(remove_file(TRY(find_clip_file(root, channel_id, video_id, clip_id)).path));
    return refresh_scene_media(root, channel_id, video_id);
}

Result<std::vector<MediaFile>> find_clip_files_by_stem(
    fs::path const& root, std::string_view channel_id, std::string_view video_id, std::string_view stem)
{
    auto clips = TRY(list_clip_files(root, channel_id, video_id));
    std::erase_if(clips, [&](MediaFile const& clip) { return !is_clip_of_stem(file_stem(clip.name), stem); });
    return clips;
}

Result<void> delete_scene_image(
    fs::path const& root, std::string_view channel_id, std::string_view video_id, std::string_view image_id)
{
    auto const folder = TRY(video_dir(root, channel_id, video_id));
    auto const lock = lock_video(folder);
    auto const image = TRY(find_image_file(root, channel_id, video_id, image_id));
    std::string const stem(file_stem(image.name));
    // Clips go first, then the image, so give_key_name_to_next_image lists the images without the
    // removed one. The refresh comes last and picks up both the deletions and any renames.
    for (auto const& clip : TRY(find_clip_files_by_stem(root, channel_id, video_id, stem)))
        TRY(remove_file(clip.path));
    TRY(remove_file(image.path));
    TRY(give_key_name_to_next_image(root, channel_id, video_id, folder, stem));
    return refresh_scene_media(root, channel_id, video_id);
}

Result<void> save_scene_prompts(fs::path const& root, std::string_view channel_id, std::string_view video_id,
    std::vector<PromptUpdate> const& updates)
{
    auto const folder = TRY(video_dir(root, channel_id, video_id));
    auto const lock = lock_video(folder);
    auto settings = TRY(read_settings(folder));
    auto const scenes = settings.find("scenes");
    // Without a scene array, nothing is updated or written.
    if (scenes == settings.end() || !scenes->is_array())
        return {};
    for (auto& scene : *scenes) {
        auto const* key = json_string(scene, "key");
        if (!key)
            continue;
        // Only scenes with a text key are matched. The first update with that key wins, and each
        // of its prompts overwrites one field.
        auto const update = std::ranges::find(updates, *key, &PromptUpdate::key);
        if (update == updates.end())
            continue;
        for (auto const& prompt : update->prompts)
            scene[std::string(prompt_field_name(prompt.field))] = prompt.text;
    }
    return write_json_file(settings_path(folder), settings);
}

Result<void> put_posted_scenes(fs::path const& root, std::string_view channel_id, std::string_view video_id,
    Json& settings, std::vector<Scene> scenes, bool transcript_changed)
{
    Json list;
    // A changed transcript drops the stored scenes and the flow prompts; otherwise both feed
    // apply_flow_prompts.
    if (transcript_changed) {
        list = apply_flow_prompts(nullptr, Json::object(), std::move(scenes));
    } else {
        auto const flow = TRY(read_flow(TRY(video_dir(root, channel_id, video_id))));
        list = apply_flow_prompts(json_member(settings, "scenes"), flow, std::move(scenes));
    }
    TRY(attach_media(root, channel_id, video_id, list));
    settings["scenes"] = std::move(list);
    return {};
}

bool is_new_transcript(std::string_view old_transcript, std::string_view new_transcript)
{
    // Turns CRLF into LF and drops trailing whitespace but keeps leading whitespace. All-blank
    // text becomes empty.
    auto const without_trailing_space = [](std::string_view text) {
        auto const lines = crlf_to_lf(text);
        auto const trimmed = trim_unicode(lines);
        return trimmed.empty() ? std::string() : lines.substr(0, trimmed.data() + trimmed.size() - lines.data());
    };
    // A blank old transcript never counts as replaced. Example: "a\r\nb  " and "a\nb" compare
    // equal, giving false, while " a" against "a" gives true.
    return !trim_unicode(old_transcript).empty()
        && without_trailing_space(old_transcript) != without_trailing_space(new_transcript);
}

void put_generation_prompts(Json& settings, std::string_view generation_text, bool overwrite)
{
    auto const scenes = settings.find("scenes");
    if (scenes != settings.end() && scenes->is_array())
        apply_parsed_prompts(*scenes, parse_scene_script(generation_text), overwrite);
}

}
