#pragma once

// The pasted answer of the outside AI chat: blocks between lines of dashes, each with an
// image marker ("IMAGE #3") and labelled lines (Sentence, ImagePrompt,
// ImageAnimationPrompt). The answer is free text, so nothing in it is an error: what does
// not fit the format is skipped.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// One usable block. At least one prompt is present; a present text is never empty, has no
// white space at its ends and joins its lines with LF.
struct ParsedScene {
    uint64_t number { 0 };
    std::optional<std::string> sentence;
    std::optional<std::string> image_prompt;
    std::optional<std::string> image_animation_prompt;

    bool operator==(ParsedScene const&) const = default;
};

// The usable blocks of the answer in block order; equal numbers are all kept.
std::vector<ParsedScene> parse_scene_script(std::string_view answer);

// One block's lines (without line ends); none when it has no marker or no prompt.
std::optional<ParsedScene> parse_scene_block(std::vector<std::string_view> const& lines);

}
