/*
 * Builds the scene array to store, fills its media lists and derives the file names used when
 * scene files are renamed. `apply_flow_prompts` indexes the previous stored scenes by key, then
 * takes each checked scene's prompts from the previous scene of the same key, else from the
 * flow.json entry of that key, and writes it through `scene_json`. `assign_scene_media` groups
 * file names by the scene number that a `SceneMatcher` built from the same array finds in their
 * stems, then writes each scene's groups. The rename helpers give a name only when the key passes
 * `is_scene_key`.
 */
#include "scenes/scene_list.hpp"

#include "files/file_names.hpp"
#include "files/name_parts.hpp"
#include "scenes/media_matching.hpp"
#include "text/ascii_case.hpp"

#include <algorithm>
#include <unordered_map>

namespace morvane {

namespace {

    std::string non_empty_text(Json const* object, std::string_view key)
    {
        // A missing object, a missing key and a value that is not a string all give the empty
        // text.
        auto const* text = object ? json_string(*object, key) : nullptr;
        return text ? *text : std::string();
    }

    // The prompt of the flow entry when its kind is the wanted one; an entry without a
    // string kind counts as an image prompt.
    std::string flow_prompt(Json const* entry, std::string_view wanted_kind)
    {
        if (!entry)
            return {};
        auto const* kind = json_string(*entry, "kind");
        // For example, {"prompt":"x"} gives "x" when "image" is wanted and nothing when "video"
        // is; {"kind":"video","prompt":"x"} gives the reverse.
        if ((kind ? std::string_view(*kind) : std::string_view("image")) != wanted_kind)
            return {};
        return non_empty_text(entry, "prompt");
    }

    using NamesByNumber = std::unordered_map<uint64_t, std::vector<std::string>>;

    // The names of each scene number, in the order given.
    NamesByNumber names_by_number(SceneMatcher const& matcher, std::vector<std::string> const& names)
    {
        NamesByNumber grouped;
        for (auto const& name : names) {
            // Names whose stem matches no scene are dropped.
            if (auto number = matcher.match(file_stem(name)))
                grouped[*number].push_back(name);
        }
        return grouped;
    }

    Json names_of(NamesByNumber const& grouped, std::optional<uint64_t> number)
    {
        auto found = number ? grouped.find(*number) : grouped.end();
        // A scene without a number, or without files, gets a fresh empty array.
        return found == grouped.end() ? Json::array() : Json(found->second);
    }

}

Json apply_flow_prompts(Json const* previous, Json const& flow, std::vector<Scene> scenes)
{
    std::unordered_map<std::string, Json const*> previous_by_key;
    if (previous && previous->is_array()) {
        for (auto const& scene : *previous) {
            if (auto const* key = json_string(scene, "key"))
                previous_by_key.insert_or_assign(*key, &scene);
        }
    }
    auto const* flow_scenes = json_member(flow, "scenes");
    // A `scenes` member that is not an object is treated as absent, so no scene finds a flow
    // entry.
    if (flow_scenes && !flow_scenes->is_object())
        flow_scenes = nullptr;

    Json stored = Json::array();
    for (auto& scene : scenes) {
        auto const found = previous_by_key.find(scene.key);
        Json const* before = found == previous_by_key.end() ? nullptr : found->second;
        Json const* entry = flow_scenes ? json_member(*flow_scenes, scene.key) : nullptr;

        scene.image_prompt = non_empty_text(before, scene_image_prompt_key);
        if (scene.image_prompt.empty())
            scene.image_prompt = flow_prompt(entry, "image");
        // The animation prompt has no flow fallback: it is the previous scene's value or the empty
        // text.
        scene.image_animation_prompt = non_empty_text(before, scene_image_animation_prompt_key);
        scene.video_prompt = non_empty_text(before, scene_video_prompt_key);
        if (scene.video_prompt.empty())
            scene.video_prompt = flow_prompt(entry, "video");
        stored.push_back(scene_json(scene));
    }
    return stored;
}

void assign_scene_media(
    Json& scenes, std::vector<std::string> const& image_names, std::vector<std::string> const& clip_names)
{
    if (!scenes.is_array())
        return;
    SceneMatcher const matcher(scenes);
    // The names are grouped once, so each scene looks its number up in the map instead of scanning
    // all names again.
    auto const images = names_by_number(matcher, image_names);
    auto const clips = names_by_number(matcher, clip_names);
    for (auto& scene : scenes) {
        if (!scene.is_object())
            continue;
        auto const number = scene_number(scene);
        scene["images"] = names_of(images, number);
        scene["videos"] = names_of(clips, number);
    }
}

bool is_clip_of_stem(std::string_view clip_stem, std::string_view stem)
{
    // The stem is compared as a byte prefix with ASCII case ignored; only the rest must then fit
    // the "_digits" form.
    if (clip_stem.size() < stem.size() || !equals_ignoring_ascii_case(clip_stem.substr(0, stem.size()), stem))
        return false;
    auto const suffix = clip_stem.substr(stem.size());
    // For the stem "3": "3" and "3_12" belong, "3_" does not because the suffix needs a digit, and
    // "31" does not because the suffix must start with "_".
    return suffix.empty()
        || (suffix.size() > 1 && suffix[0] == '_'
            && std::ranges::all_of(suffix.substr(1), [](char c) { return c >= '0' && c <= '9'; }));
}

std::optional<std::string> rekeyed_image_name(std::string_view image_name, std::string_view key)
{
    if (!is_scene_key(key))
        return std::nullopt;
    return std::string(key) + std::string(file_extension(image_name));
}

std::optional<std::string> rekeyed_clip_name(
    std::string_view clip_name, std::string_view old_stem, std::string_view key)
{
    if (!is_scene_key(key) || !is_clip_of_stem(file_stem(clip_name), old_stem))
        return std::nullopt;
    // The suffix is cut by the old stem's byte length, which `is_clip_of_stem` just proved is a
    // prefix, so "A_2.mp4" with the old stem "a" and the key "3" gives "3_2.mp4".
    return std::string(key) + std::string(clip_name.substr(old_stem.size()));
}

std::string gallery_image_stem(std::string_view uploaded_name)
{
    return sanitize_file_name(file_stem(uploaded_name), "Картинка");
}

}
