#pragma once

// A video's scene list on disk: the `scenes` array of its settings.json with the prompts
// and the media of each scene, the gallery images and scene clips that the list points at,
// and flow.json, which is read and never written. Every read-change-write of settings.json
// holds the video's lock.

#include "error/app_error.hpp"
#include "scenes/scene.hpp"
#include "scenes/scene_checks.hpp"
#include "store/media_files.hpp"

#include "json/json.hpp"
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

inline constexpr std::string_view flow_file_name = "flow.json";

// The elements of the stored `scenes` array; empty without a file, a key or an array.
Result<std::vector<Json>> read_scenes(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id);

// Replaces the stored list with the checked scenes and returns it as stored. The first
// build takes its prompts from flow.json; a rebuild resets them and fills the image
// prompts from the pasted answer in generation.txt.
Result<Json> save_scenes(std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id,
    std::vector<Scene> scenes);

// Re-attaches the gallery images and clips to the stored scenes. A settings.json without
// `scenes` is left untouched.
Result<void> refresh_scene_media(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id);

// The stem a gallery upload is stored under before any " (n)" counter: its cleaned stem,
// cut so that stem, counter and the type's extension always fit one file name. Uploads are
// tied to scenes by this stem, as that is the one the stored file keeps.
std::string gallery_stored_stem(std::string_view uploaded_name, std::string_view mime);

// Stores the image under a free name in "images", re-attaches the media and returns the
// stored image with its size. A failed re-attachment leaves the image stored.
Result<SizedMediaFile> save_gallery_image(std::filesystem::path const& root, std::string_view channel_id,
    std::string_view video_id, std::string_view uploaded_name, std::string_view mime, std::string_view bytes);

// Remove one gallery image or one scene clip, then re-attach the media.
Result<void> delete_image_file(std::filesystem::path const& root, std::string_view channel_id,
    std::string_view video_id, std::string_view image_id);
Result<void> delete_clip_file(std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id,
    std::string_view clip_id);

// Removes the image and its clips; when its scene keeps no image named after its key, the
// scene's first remaining image (and its clips) take the key's name.
Result<void> delete_scene_image(std::filesystem::path const& root, std::string_view channel_id,
    std::string_view video_id, std::string_view image_id);

// Sets the posted prompts on every stored scene of each key. Without a stored list nothing
// is written and the prompts are dropped.
Result<void> save_scene_prompts(std::filesystem::path const& root, std::string_view channel_id,
    std::string_view video_id, std::vector<PromptUpdate> const& updates);

// The scene clips of the stem ("00-07.mp4", "00-07_2.mp4"), natural order.
Result<std::vector<MediaFile>> find_clip_files_by_stem(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view video_id, std::string_view stem);

// flow.json of the video folder; missing or damaged reads as an empty object.
Result<Json> read_flow(std::filesystem::path const& video_folder);

// The video update's scene steps on its settings object, in memory (the caller holds the
// lock and writes the file). The posted list replaces `scenes`: carrying over the stored
// prompts and flow.json's unless the transcript changed, with the media attached.
Result<void> put_posted_scenes(std::filesystem::path const& root, std::string_view channel_id,
    std::string_view video_id, Json& settings, std::vector<Scene> scenes, bool transcript_changed);

// Whether a posted transcript replaces the one that the stored scenes were made for: the
// old one is not blank, and the two differ beyond CR LF against LF and trailing white space.
bool is_new_transcript(std::string_view old_transcript, std::string_view new_transcript);

// Lays the pasted answer's prompts onto the settings' `scenes` when it is an array.
void put_generation_prompts(Json& settings, std::string_view generation_text, bool overwrite);

}
