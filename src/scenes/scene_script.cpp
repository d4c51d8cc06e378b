/*
 * Splits a pasted answer into lines, groups them into blocks at separator lines and parses each
 * block into a `ParsedScene`. `parse_scene_script` repairs ill-formed UTF-8, cuts lines at LF and
 * passes each block to `parse_scene_block`, which takes the number from `block_number` and then
 * reads the labelled fields through `field_regex`. Each pattern is built once, as a function-local
 * static.
 */
#include "scenes/scene_script.hpp"

#include "text/ascii_case.hpp"
#include "text/regex.hpp"
#include "text/unicode_text.hpp"
#include "text/utf8_repair.hpp"

#include <algorithm>
#include <charconv>

namespace morvane {

namespace {

    // Possessive forms throughout: the answer is pasted text of any size, and none of these
    // patterns may backtrack over a long line.
    Regex const& separator_regex()
    {
        // "  ----- " is a separator; "--" and "--- x" are not.
        static Regex const regex(R"(^\s*+-{3,}+\s*+$)");
        return regex;
    }

    Regex const& image_marker_regex()
    {
        static Regex const regex(with_unicode_words(R"((?i)\bIMAGE\s*+#?+\s*+([0-9]++)\b)"));
        return regex;
    }

    Regex const& field_regex()
    {
        // Markdown around the label is allowed: "**ImagePrompt:** a cat" matches, with
        // "ImagePrompt" as group 1 and "a cat" as group 2.
        static Regex const regex(
            R"((?i)^[\s*_#>-]*+(Sentence|ImagePrompt|ImageAnimationPrompt)[\s*_]*+:[\s*_]*+(.*)$)");
        return regex;
    }

    bool is_blank(std::string_view line)
    {
        return trim_unicode(line).empty();
    }

    std::optional<std::string>& field_of(ParsedScene& scene, std::string_view label)
    {
        if (equals_ignoring_ascii_case(label, "sentence"))
            return scene.sentence;
        if (equals_ignoring_ascii_case(label, "imageprompt"))
            return scene.image_prompt;
        // Any other label is the animation prompt, since `field_regex` captures only the three
        // labels.
        return scene.image_animation_prompt;
    }

    // The first marker of the block; a number beyond 64 bits makes the block unusable even
    // when a later line holds a valid marker.
    std::optional<uint64_t> block_number(std::vector<std::string_view> const& lines)
    {
        for (auto line : lines) {
            auto match = image_marker_regex().find(line);
            if (!match)
                continue;
            auto digits = *match->group(1);
            uint64_t number = 0;
            // A number above the uint64 range makes `from_chars` report out of range, which ends
            // the search with no number.
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            if (error != std::errc {} || end != digits.data() + digits.size())
                return std::nullopt;
            return number;
        }
        return std::nullopt;
    }

}

std::optional<ParsedScene> parse_scene_block(std::vector<std::string_view> const& lines)
{
    auto number = block_number(lines);
    if (!number)
        return std::nullopt;

    ParsedScene scene { .number = *number };
    std::size_t i = 0;
    while (i < lines.size()) {
        auto field = field_regex().find(lines[i]);
        ++i;
        if (!field)
            continue;
        auto first = trim_unicode(*field->group(2));
        std::string value(first);
        // With nothing after the colon, blank lines are skipped so the value may begin on a later
        // line.
        if (first.empty()) {
            while (i < lines.size() && is_blank(lines[i]))
                ++i;
        }
        // Following lines are joined until a blank line or another label: "ImagePrompt:", "", "A
        // cat", "on a roof" gives "A cat\non a roof".
        while (i < lines.size() && !is_blank(lines[i]) && !field_regex().is_match(lines[i])) {
            if (!value.empty())
                value += '\n';
            value += trim_unicode(lines[i]);
            ++i;
        }
        if (!value.empty())
            field_of(scene, *field->group(1)) = std::move(value);
    }

    // A sentence alone does not make a usable block.
    if (!scene.image_prompt && !scene.image_animation_prompt)
        return std::nullopt;
    return scene;
}

std::vector<ParsedScene> parse_scene_script(std::string_view answer)
{
    // A posted answer is read as generation.txt is: ill-formed bytes become U+FFFD.
    std::string repaired;
    // Repair runs only when it is needed; `answer` then views `repaired`, which lives until the
    // function returns.
    if (!is_valid_utf8(answer)) {
        repaired = replace_invalid_utf8(answer);
        answer = repaired;
    }
    std::vector<ParsedScene> scenes;
    std::vector<std::string_view> block;
    auto finish_block = [&] {
        if (auto scene = parse_scene_block(block))
            scenes.push_back(std::move(*scene));
        block.clear();
    };

    std::size_t position = 0;
    while (position < answer.size()) {
        auto const line_feed = answer.find('\n', position);
        auto const line_end = line_feed == std::string_view::npos ? answer.size() : line_feed;
        auto line = answer.substr(position, line_end - position);
        // The CR of a CR LF line end is dropped along with the LF.
        if (line_feed != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        // After the last line, `position` passes the end and the loop stops.
        position = line_end + 1;
        if (separator_regex().is_match(line))
            finish_block();
        else
            block.push_back(line);
    }
    // The lines after the last separator, or the whole answer when it has none, still form a
    // block; an empty block has no marker and gives no scene.
    finish_block();
    return scenes;
}

}
