#pragma once

// The parts of keeping a video's scene list that touch no file: prompts carried over from
// the previous list or taken from flow.json, media attached by file name, and the names
// that a scene's files take when a scene image is deleted. The storage layer reads and
// writes settings.json around them.

#include "scenes/scene.hpp"

#include "json/json.hpp"
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// The checked scenes, in their order, as the JSON array to store, with their three prompts
// set: a non-empty prompt of the previous scene with the same key (`previous` when it is an
// array; the later of two equal keys wins), else for `imagePrompt` and `videoPrompt` the
// prompt of flow.json's entry of that key whose `kind` is "image" (also when absent) or
// "video", else the empty text. What a posted scene brought for a prompt is never kept.
Json apply_flow_prompts(Json const* previous, Json const& flow, std::vector<Scene> scenes);

// Sets `images` and `videos` of every scene object in the array to the given names (in
// their given order) that denote its number; a scene without a usable number gets two empty
// arrays. Elements that are not objects, and a value that is not an array, are left alone.
void assign_scene_media(
    Json& scenes, std::vector<std::string> const& image_names, std::vector<std::string> const& clip_names);

// Whether a clip whose stem is `clip_stem` belongs to the stem: the same text with ASCII
// letters of either case, optionally followed by "_" and ASCII digits ("00-07_2").
bool is_clip_of_stem(std::string_view clip_stem, std::string_view stem);

// The scene image's new name when it takes the scene's key: the key and the image's
// extension. None when the key, read back from a stored file, is no scene key.
std::optional<std::string> rekeyed_image_name(std::string_view image_name, std::string_view key);

// A clip of the image stem `old_stem` renamed along with its image: the key, then the clip
// name after the stem's bytes ("3_2.mp4" for the stem "3" and the key "00-07" becomes
// "00-07_2.mp4"). None when the key is no scene key or the clip is not of that stem.
std::optional<std::string> rekeyed_clip_name(
    std::string_view clip_name, std::string_view old_stem, std::string_view key);

// The stem that an uploaded gallery image is stored under, before any " (n)" counter: the
// uploaded name's stem made a safe file name, "Картинка" when nothing is left. The upload
// must match this stem to a scene, not the raw one, so that the stored file keeps the scene.
std::string gallery_image_stem(std::string_view uploaded_name);

}
