/*
 * Builds, from one scene list, a set of scene numbers and two tables from start times to numbers,
 * then maps file stems onto them. match first tries the four time-code patterns in order. The
 * first accepted code decides alone: it is looked up by tenths when the name has a tenth and by
 * whole seconds otherwise. Without a time code, the first number in the stem must be one of the
 * scene numbers. The free functions build a matcher per call, and the overload taking a matcher
 * reuses one for many names.
 */
#include "scenes/media_matching.hpp"

#include "files/name_parts.hpp"
#include "scenes/scene.hpp"

#include <algorithm>
#include <charconv>

namespace morvane {

namespace {

    bool is_ascii_digit(char c)
    {
        return c >= '0' && c <= '9';
    }

    // Only runs of one or two digits reach this, so the value cannot overflow; a failed parse
    // leaves 0.
    uint64_t small_number(std::string_view digits)
    {
        uint64_t value = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return value;
    }

    struct StartTime {
        uint64_t seconds;
        uint64_t tenths;
    };

    // A scene's start, "M:SS" or "H:MM:SS" with an optional "." or "," tenth; whatever
    // follows is ignored and there is no range check ("1:75" is 135 seconds).
    std::optional<StartTime> parse_start(std::string_view text)
    {
        // Built once on first use and shared by all later calls.
        static Regex const timestamp(R"(^([0-9]{1,2}(?::[0-9]{2}){1,2})(?:[.,]([0-9]))?)");
        auto match = timestamp.find(text);
        if (!match)
            return std::nullopt;
        uint64_t seconds = 0;
        auto clock = *match->group(1);
        // Folds the colon-separated parts in base 60, so "1:02:03" gives (1*60+2)*60+3 = 3723; the
        // loop ends once from passes the end after the last part.
        for (std::size_t from = 0; from <= clock.size();) {
            auto const colon = std::min(clock.find(':', from), clock.size());
            seconds = seconds * 60 + small_number(clock.substr(from, colon - from));
            from = colon + 1;
        }
        auto tenth = match->group(2);
        return StartTime { seconds, tenth ? small_number(*tenth) : 0 };
    }

    // The seconds and, when the name has one, the tenth of an accepted time code.
    struct NameTime {
        uint64_t seconds;
        std::optional<uint64_t> tenths;
    };

    std::optional<NameTime> name_time_code(std::string_view stem)
    {
        for (auto const* regex : timecode_name_regexes()) {
            auto match = regex->find(stem);
            // A digit right after the code means it is part of a longer number, not a time.
            if (!match || (match->end() < stem.size() && is_ascii_digit(stem[match->end()])))
                continue;
            uint64_t seconds = small_number(*match->group(1));
            // Groups 2 and 3 fold in like minutes and seconds; the empty group 3 of M-SS.t is
            // skipped, so "2-05.5" gives 125 seconds and tenth 5.
            for (std::size_t group = 2; group <= 3; ++group) {
                auto part = match->group(group);
                if (part && !part->empty())
                    seconds = seconds * 60 + small_number(*part);
            }
            auto tenth = match->group(4);
            return NameTime { seconds, tenth ? std::optional(small_number(*tenth)) : std::nullopt };
        }
        return std::nullopt;
    }

    // The first run of ASCII digits; none when there is none or it exceeds 64 bits.
    std::optional<uint64_t> first_number(std::string_view stem)
    {
        auto const begin = std::ranges::find_if(stem, is_ascii_digit);
        if (begin == stem.end())
            return std::nullopt;
        auto const end = std::find_if_not(begin, stem.end(), is_ascii_digit);
        uint64_t value = 0;
        // Leading zeros are dropped, so "scene 007" gives 7.
        auto [stop, error] = std::from_chars(&*begin, &*begin + (end - begin), value);
        if (error != std::errc {})
            return std::nullopt;
        return value;
    }

}

std::array<Regex const*, 4> const& timecode_name_regexes()
{
    static Regex const hours_tenths(R"(^([0-9]{1,2})[-：]([0-9]{2})[-：]([0-9]{2})\.([0-9]))");
    static Regex const hours(R"(^([0-9]{1,2})[-：]([0-9]{2})[-：]([0-9]{2}))");
    static Regex const minutes_tenths(R"(^([0-9]{1,2})[-：]([0-9]{2})()\.([0-9]))");
    static Regex const minutes(R"(^([0-9]{1,2})[-：]([0-9]{2}))");
    static std::array<Regex const*, 4> const regexes { &hours_tenths, &hours, &minutes_tenths, &minutes };
    return regexes;
}

SceneMatcher::SceneMatcher(std::vector<Json> const& scenes)
{
    for (auto const& scene : scenes)
        add(scene);
}

SceneMatcher::SceneMatcher(Json const& scenes)
{
    if (!scenes.is_array())
        return;
    for (auto const& scene : scenes)
        add(scene);
}

void SceneMatcher::add(Json const& scene)
{
    // A scene without a number is left out entirely, even when it has a start, because match may
    // return only scene numbers.
    auto const number = scene_number(scene);
    if (!number)
        return;
    m_numbers.insert(*number);
    auto const* start_text = json_string(scene, "start");
    auto const start = start_text ? parse_start(*start_text) : std::nullopt;
    if (!start)
        return;
    // The first scene of a start keeps it.
    m_by_seconds.emplace(start->seconds, *number);
    // The key is the start in tenths of a second: "0:07.5" gives 75 and "0:07" gives 70. A start
    // with a tenth is also listed under its whole seconds, so the name "00-07" finds a scene
    // starting "0:07.5".
    m_by_tenths.emplace(start->seconds * 10 + start->tenths, *number);
}

std::optional<uint64_t> SceneMatcher::match(std::string_view stem) const
{
    // Looks a key up in one start table. A name with a tenth must hit that exact tenth: "00-07.5"
    // finds a scene starting "0:07.5" (key 75) but not one starting "0:07" (key 70).
    auto lookup = [](auto const& table, uint64_t key) -> std::optional<uint64_t> {
        auto it = table.find(key);
        return it == table.end() ? std::nullopt : std::optional(it->second);
    };
    // Once a time code counts, the number in the name is never looked at.
    if (auto time = name_time_code(stem))
        return time->tenths ? lookup(m_by_tenths, time->seconds * 10 + *time->tenths)
                            : lookup(m_by_seconds, time->seconds);
    auto number = first_number(stem);
    // The number counts only when some scene has it, which keeps the result among the scene
    // numbers.
    if (!number || !m_numbers.contains(*number))
        return std::nullopt;
    return number;
}

std::optional<uint64_t> match_file_to_scene(std::vector<Json> const& scenes, std::string_view stem)
{
    // Builds the tables for a single stem; the overloads below build them once for many names.
    return SceneMatcher(scenes).match(stem);
}

std::vector<std::pair<std::optional<uint64_t>, std::string>> match_names_to_scenes(
    std::vector<Json> const& scenes, std::vector<std::string> const& names)
{
    return match_names_to_scenes(SceneMatcher(scenes), names);
}

std::vector<std::pair<std::optional<uint64_t>, std::string>> match_names_to_scenes(
    SceneMatcher const& matcher, std::vector<std::string> const& names)
{
    std::vector<std::pair<std::optional<uint64_t>, std::string>> matches;
    // One entry per name, in order, with duplicate names kept.
    matches.reserve(names.size());
    for (auto const& name : names)
        matches.emplace_back(matcher.match(file_stem(name)), name);
    return matches;
}

}
