/*
 * Checks whether a stored settings object holds every expected key and, if not, builds the
 * completed copy; it also pulls an optional string field out of a possibly absent object.
 */
#include "store/settings_repair.hpp"

namespace morvane {

std::optional<Json> repaired_settings(std::optional<Json> const& stored, Json const& entries)
{
    if (stored) {
        bool complete = true;
        // Once one key is missing, complete stays false; an empty entries object leaves a present
        // file complete.
        for (auto const& [key, value] : entries.items())
            complete = complete && stored->contains(key);
        if (complete)
            return std::nullopt;
    }
    Json repaired = stored.value_or(Json::object());
    for (auto const& [key, value] : entries.items())
        repaired[key] = value;
    return repaired;
}

std::optional<std::string> optional_string_field(std::optional<Json> const& object, std::string_view key)
{
    if (!object)
        return std::nullopt;
    if (auto const* text = json_string(*object, key))
        return *text;
    return std::nullopt;
}

}
