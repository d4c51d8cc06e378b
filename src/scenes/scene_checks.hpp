#pragma once

// Checks of a posted scene list and of posted scene prompts, before anything is stored.
// Every refusal is a BadRequest with a translated message; nothing is read from disk.

#include "error/app_error.hpp"
#include "scenes/scene.hpp"

#include "json/json.hpp"
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

inline constexpr std::size_t max_posted_scenes = 5000;
inline constexpr std::size_t max_scene_text_characters = 5000;
inline constexpr std::size_t max_scene_time_characters = 40;
inline constexpr std::size_t max_prompt_entries = 5000;
inline constexpr std::size_t max_prompt_characters = 5000;

// The posted `scenes` (null when absent): an array of at most 5000 scenes, each normalised;
// the first bad element refuses the whole list (`scenesInvalid`).
Result<std::vector<Scene>> validate_scenes(Json const& value);

// One posted scene: `number` a non-negative integer, `key` a scene key, `text` a string
// (cut to 5000 characters), `start`/`end` null or strings of at most 40 characters,
// `duration` null or a finite number not below zero, rounded to milliseconds. Other keys
// are dropped; prompts and media are left empty for the scene list to fill.
Result<Scene> normalize_scene(Json const& value);

enum class PromptField : uint8_t {
    Image,
    ImageAnimation,
    Video,
};

// The JSON name of the field: "imagePrompt", "imageAnimationPrompt" or "videoPrompt".
std::string_view prompt_field_name(PromptField field);

struct PromptText {
    PromptField field;
    std::string text;

    bool operator==(PromptText const&) const = default;
};

// New prompts of one scene key, in field order, only the fields that were posted as texts.
struct PromptUpdate {
    std::string key;
    std::vector<PromptText> prompts;

    bool operator==(PromptUpdate const&) const = default;
};

// The posted `prompts` (null pointer when absent): an object of at most 5000 entries from
// scene key to the prompts of that scene, in the posted order (`flow.invalid`).
Result<std::vector<PromptUpdate>> validate_prompt_flow(Json const* value);

// One entry: the key must be a scene key; each prompt is absent/null (left unchanged) or a
// string (CR LF made LF, trimmed, at most 5000 characters: `flow.promptTooLong`).
Result<PromptUpdate> validate_prompt_entry(std::string_view key, Json const& value);

}
