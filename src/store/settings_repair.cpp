#include "store/settings_repair.hpp"

#include "files/json_file.hpp"

namespace morvane {

Result<void> repair_settings_file(
    std::filesystem::path const& path, std::optional<Json> const& stored, Json const& entries)
{
    if (stored) {
        bool complete = true;
        for (auto const& [key, value] : entries.items())
            complete = complete && stored->contains(key);
        if (complete)
            return {};
    }
    Json repaired = stored.value_or(Json::object());
    for (auto const& [key, value] : entries.items())
        repaired[key] = value;
    return write_json_file(path, repaired);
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
