#pragma once

// Which scene a gallery image or scene clip belongs to, by its file name: a time code at the
// start of the stem ("00-07", "1-02-03.5", "00：07") that equals a scene's start, or else
// the first number in the stem ("3", "scene 3") that equals a scene's number.

#include "text/regex.hpp"

#include "json/json.hpp"
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace morvane {

// The look-up tables of one scene list, for matching many names against the same list.
// Only `number` (a non-negative integer) and `start` (a time "M:SS" or "H:MM:SS" with an
// optional "." or "," tenth) of each scene are read; elements that are not objects are skipped.
class SceneMatcher {
public:
    explicit SceneMatcher(std::vector<Json> const& scenes);
    // A JSON array's elements; any other value gives no scenes.
    explicit SceneMatcher(Json const& scenes);

    // The number of the scene that the stem denotes; always one of the scenes' numbers.
    std::optional<uint64_t> match(std::string_view stem) const;

private:
    void add(Json const& scene);

    std::unordered_map<uint64_t, uint64_t> m_by_seconds;
    std::unordered_map<uint64_t, uint64_t> m_by_tenths;
    std::unordered_set<uint64_t> m_numbers;
};

std::optional<uint64_t> match_file_to_scene(std::vector<Json> const& scenes, std::string_view stem);

// For each name in order: the scene that its `file_stem` denotes, and the name.
std::vector<std::pair<std::optional<uint64_t>, std::string>> match_names_to_scenes(
    std::vector<Json> const& scenes, std::vector<std::string> const& names);
std::vector<std::pair<std::optional<uint64_t>, std::string>> match_names_to_scenes(
    SceneMatcher const& matcher, std::vector<std::string> const& names);

// The four time-code patterns of file names, in the order they are tried: H-MM-SS.t,
// H-MM-SS, M-SS.t (its group 3 always empty, so the tenth is group 4 in both tenths forms), M-SS.
std::array<Regex const*, 4> const& timecode_name_regexes();

}
