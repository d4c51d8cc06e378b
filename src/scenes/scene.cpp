/*
 * Builds the stored JSON object of a checked `Scene` and reads the few things other code needs
 * from stored scene objects: a scene's number and whether a text has the scene-key form.
 */
#include "scenes/scene.hpp"

#include "text/regex.hpp"

#include <cmath>

namespace morvane {

namespace {

    Json optional_text(std::optional<std::string> const& text)
    {
        // An absent time becomes JSON null, not the empty text, so a missing value stays apart
        // from an empty one.
        return text ? Json(*text) : Json(nullptr);
    }

}

Json scene_json(Scene const& scene)
{
    Json object = Json::object();
    object["number"] = scene.number;
    object["key"] = scene.key;
    object["start"] = optional_text(scene.start);
    object["end"] = optional_text(scene.end);
    object["duration"] = scene.duration && std::isfinite(*scene.duration) ? Json(*scene.duration) : Json(nullptr);
    object["text"] = scene.text;
    object[scene_image_prompt_key] = scene.image_prompt;
    object[scene_image_animation_prompt_key] = scene.image_animation_prompt;
    object[scene_video_prompt_key] = scene.video_prompt;
    object["images"] = scene.images;
    object["videos"] = scene.videos;
    return object;
}

std::optional<uint64_t> scene_number(Json const& scene)
{
    auto const* number = json_member(scene, "number");
    if (!number)
        return std::nullopt;
    // The unsigned test comes first because a value above the int64 range would not fit
    // `get<int64_t>`; a float such as 3.0 passes neither test.
    if (number->is_number_unsigned())
        return number->get<uint64_t>();
    if (number->is_number_integer() && number->get<int64_t>() >= 0)
        return static_cast<uint64_t>(number->get<int64_t>());
    return std::nullopt;
}

bool is_scene_key(std::string_view text)
{
    // The anchors cover the whole text, so "3/x" fails; "12345" fails too, five digits being above
    // {1,4}. "00-07.5" is two digits, one "-07" group and ".5".
    static Regex const number_scheme(R"(^\d{1,4}+(?:-\d{2}){0,2}+(?:\.\d)?+$)");
    return number_scheme.is_match(text);
}

}
