// A posted scene list and posted scene prompts. The input is one JSON document: its
// "scenes" and "prompts" are checked as a save request's are, and so is the document
// itself as either.

#include "fuzz_check.hpp"
#include "scenes/scene_checks.hpp"
#include "text/unicode_text.hpp"

#include <cmath>

using namespace morvane;

namespace {

// Runs validate_scenes on any JSON value. A refusal ends the check. An accepted list must keep
// every promise of a stored list: the count limit, real scene keys, text and times within their
// code-point limits, and a duration that is absent or finite and not below zero.
void check_scenes(Json const& value)
{
    auto scenes = validate_scenes(value);
    if (!scenes)
        return;
    fuzz::require(scenes->size() <= max_posted_scenes, "at most the scene limit");
    for (auto const& scene : *scenes) {
        fuzz::require(is_scene_key(scene.key), "a scene key");
        fuzz::require(count_code_points(scene.text) <= max_scene_text_characters, "a text within the limit");
        fuzz::require(!scene.start || count_code_points(*scene.start) <= max_scene_time_characters, "a short start");
        fuzz::require(!scene.end || count_code_points(*scene.end) <= max_scene_time_characters, "a short end");
        fuzz::require(!scene.duration || (std::isfinite(*scene.duration) && *scene.duration >= 0),
            "a finite duration not below zero");
        // However few fields the posted scene had, its stored form must have all 11 members.
        fuzz::require(scene_json(scene).size() == 11, "a stored scene has every key");
    }
}

// Takes a pointer so that json_member's result for a possibly absent "prompts" can be handed
// straight to validate_prompt_flow.
void check_prompts(Json const* value)
{
    auto updates = validate_prompt_flow(value);
    if (!updates)
        return;
    for (auto const& update : *updates) {
        fuzz::require(is_scene_key(update.key), "prompts of a scene key");
        for (auto const& prompt : update.prompts) {
            fuzz::require(count_code_points(prompt.text) <= max_prompt_characters, "a prompt within the limit");
            // An accepted prompt must already be trimmed, not merely within the limit.
            fuzz::require(trim_unicode(prompt.text) == prompt.text, "a trimmed prompt");
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    auto document = parse_json(fuzz::as_text(data, size));
    if (!document)
        return 0;
    // The whole document is tried both as a scene list and as prompts. Then its "scenes" and
    // "prompts" members are tried the way a save request carries them.
    check_scenes(*document);
    check_prompts(&*document);
    if (auto const* scenes = json_member(*document, "scenes"))
        check_scenes(*scenes);
    check_prompts(json_member(*document, "prompts"));
    return 0;
}
