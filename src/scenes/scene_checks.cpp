/*
 * Turns posted JSON into checked `Scene` values and `PromptUpdate` lists, or refuses with a
 * BadRequest at the first fault. `validate_scenes` runs `normalize_scene` on each element, which
 * reads number, key and text, then duration, start and end through the helpers here.
 * `validate_prompt_flow` runs `validate_prompt_entry` on each member, which walks the three prompt
 * fields in their fixed order. Both lists reserve the posted size before filling.
 */
#include "scenes/scene_checks.hpp"

#include "i18n/translate.hpp"
#include "text/unicode_text.hpp"

#include <array>
#include <cmath>

namespace morvane {

namespace {

    // Every scene fault gives this one message; prompt faults give `flow.invalid`, except an
    // overlong prompt, which names the limit.
    AppError scenes_invalid()
    {
        return AppError::bad_request(translate("scenesInvalid"));
    }
    AppError flow_invalid()
    {
        return AppError::bad_request(translate("flow.invalid"));
    }

    // Absent or null gives none; a string of at most 40 characters is kept as it is.
    Result<std::optional<std::string>> scene_time(Json const& scene, std::string_view key)
    {
        auto const* value = json_member(scene, key);
        if (!value || value->is_null())
            return std::nullopt;
        // The limit counts code points, not bytes, so a 40-character time in a non-Latin script
        // passes.
        if (!value->is_string() || count_code_points(value->get_ref<std::string const&>()) > max_scene_time_characters)
            return std::unexpected(scenes_invalid());
        return value->get<std::string>();
    }

    Result<std::optional<double>> scene_duration(Json const& scene)
    {
        auto const* value = json_member(scene, "duration");
        if (!value || value->is_null())
            return std::nullopt;
        if (!value->is_number())
            return std::unexpected(scenes_invalid());
        double const seconds = value->get<double>();
        // A negative zero is not below zero and passes.
        if (!std::isfinite(seconds) || seconds < 0)
            return std::unexpected(scenes_invalid());
        // Rounds to milliseconds: 1.23456 becomes 1234.56, then 1235, then 1.235. A finite value
        // near the double maximum turns infinite when multiplied by 1000, and that gives no
        // duration rather than an error.
        double const rounded = std::round(seconds * 1000) / 1000;
        if (!std::isfinite(rounded))
            return std::nullopt;
        return rounded;
    }

    constexpr std::array prompt_fields { PromptField::Image, PromptField::ImageAnimation, PromptField::Video };

}

Result<std::vector<Scene>> validate_scenes(Json const& value)
{
    // An array above 5000 is refused before any element is read.
    if (!value.is_array() || value.size() > max_posted_scenes)
        return std::unexpected(scenes_invalid());
    std::vector<Scene> scenes;
    scenes.reserve(value.size());
    for (auto const& element : value)
        scenes.push_back(TRY(normalize_scene(element)));
    return scenes;
}

Result<Scene> normalize_scene(Json const& value)
{
    Scene scene;
    auto number = scene_number(value);
    if (!number)
        return std::unexpected(scenes_invalid());
    scene.number = *number;

    auto const* key = json_string(value, "key");
    if (!key || !is_scene_key(*key))
        return std::unexpected(scenes_invalid());
    scene.key = *key;

    auto const* text = json_string(value, "text");
    if (!text)
        return std::unexpected(scenes_invalid());

    scene.duration = TRY(scene_duration(value));
    scene.start = TRY(scene_time(value, "start"));
    scene.end = TRY(scene_time(value, "end"));
    // A long text is cut, not refused.
    scene.text = first_code_points(*text, max_scene_text_characters);
    return scene;
}

std::string_view prompt_field_name(PromptField field)
{
    switch (field) {
    case PromptField::Image:
        return scene_image_prompt_key;
    case PromptField::ImageAnimation:
        return scene_image_animation_prompt_key;
    case PromptField::Video:
        return scene_video_prompt_key;
    }
    // Reached only for a value outside the three enumerators, such as one cast from an integer; it
    // falls back to the image prompt name.
    return scene_image_prompt_key;
}

Result<std::vector<PromptUpdate>> validate_prompt_flow(Json const* value)
{
    if (!value || !value->is_object() || value->size() > max_prompt_entries)
        return std::unexpected(flow_invalid());
    std::vector<PromptUpdate> updates;
    updates.reserve(value->size());
    // One bad entry refuses the whole object, so no partial list is returned.
    for (auto const& [key, entry] : value->items())
        updates.push_back(TRY(validate_prompt_entry(key, entry)));
    return updates;
}

Result<PromptUpdate> validate_prompt_entry(std::string_view key, Json const& value)
{
    // The key is checked before the value, so a bad key refuses the entry even when its prompts
    // are valid.
    if (!is_scene_key(key))
        return std::unexpected(flow_invalid());
    PromptUpdate update { .key = std::string(key), .prompts = {} };
    for (auto field : prompt_fields) {
        auto const* prompt = json_member(value, prompt_field_name(field));
        // A skipped field is left out of `prompts`, which is how the stored prompt stays
        // unchanged.
        if (!prompt || prompt->is_null())
            continue;
        if (!prompt->is_string())
            return std::unexpected(flow_invalid());
        // CR LF is made LF before trimming and counting, so "a\r\nb" counts as three characters.
        auto const lines = crlf_to_lf(prompt->get_ref<std::string const&>());
        auto const text = trim_unicode(lines);
        // The limit applies to the trimmed text, so white space around the prompt does not count.
        if (count_code_points(text) > max_prompt_characters)
            return std::unexpected(
                AppError::bad_request(translate_with_args("flow.promptTooLong", { { "max", max_prompt_characters } })));
        update.prompts.push_back({ field, std::string(text) });
    }
    return update;
}

}
