#pragma once

// One entry of a video's scene list and the shared reads of stored scene objects.
//
// Stored scenes are JSON objects that a hand-edited settings.json may bend out of shape;
// the list operations work on them as JSON and read only the keys they need. A scene that
// passed the request checks is a `Scene`, written with every key in its stored order.

#include "json/json.hpp"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

struct Scene {
    uint64_t number { 0 };
    std::string key;
    std::optional<std::string> start;
    std::optional<std::string> end;
    std::optional<double> duration;
    std::string text;
    std::string image_prompt;
    std::string image_animation_prompt;
    std::string video_prompt;
    std::vector<std::string> images;
    std::vector<std::string> videos;

    bool operator==(Scene const&) const = default;
};

// JSON names of a scene's prompts, in their stored order.
inline constexpr std::string_view scene_image_prompt_key = "imagePrompt";
inline constexpr std::string_view scene_image_animation_prompt_key = "imageAnimationPrompt";
inline constexpr std::string_view scene_video_prompt_key = "videoPrompt";

// All eleven keys in the stored order: number, key, start, end, duration, text, the three
// prompts, images, videos. A duration that is not finite is written as null.
Json scene_json(Scene const& scene);

// The `number` of a stored scene when it is a non-negative JSON integer; 3.0, -1 and "3"
// give none, and so does an element that is not an object.
std::optional<uint64_t> scene_number(Json const& scene);

// The scene-key form "3", "0012", "00-07", "1-02-03", "00-07.5" (any script's decimal
// digits), checked on posted keys and again on keys read back from stored files before
// they become part of a file name: such a key has no separator, no "..", and stays short.
bool is_scene_key(std::string_view text);

}
