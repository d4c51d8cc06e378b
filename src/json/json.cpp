#include "json/json.hpp"

#include <unordered_set>
#include <vector>

namespace morvane {

namespace {

    struct ParseAbort {
        std::string message;
    };

}

std::string_view skip_byte_order_marks(std::string_view text)
{
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    while (text.starts_with(bom))
        text.remove_prefix(bom.size());
    return text;
}

std::expected<Json, std::string> parse_json(std::string_view text, JsonReadOptions options)
{
    std::vector<std::unordered_set<std::string>> open_objects;
    auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) -> bool {
        if (static_cast<std::size_t>(depth) > options.max_depth)
            throw ParseAbort { "nesting deeper than " + std::to_string(options.max_depth) + " levels" };
        if (!options.reject_duplicate_keys)
            return true;
        switch (event) {
        case Json::parse_event_t::object_start:
            open_objects.emplace_back();
            break;
        case Json::parse_event_t::object_end:
            if (!open_objects.empty())
                open_objects.pop_back();
            break;
        case Json::parse_event_t::key: {
            auto const& key = parsed.get_ref<std::string const&>();
            if (!open_objects.back().insert(key).second)
                throw ParseAbort { "duplicate key \"" + key + "\"" };
            break;
        }
        default:
            break;
        }
        return true;
    };

    try {
        return Json::parse(
            text.begin(), text.end(), callback, /* allow_exceptions */ true, /* ignore_comments */ false);
    } catch (ParseAbort const& abort) {
        return std::unexpected(abort.message);
    } catch (Json::exception const& error) {
        return std::unexpected(std::string(error.what()));
    } catch (std::exception const& error) {
        return std::unexpected(std::string(error.what()));
    }
}

static std::string dump(Json const& value, int indent)
{
    try {
        return value.dump(indent, ' ', /* ensure_ascii */ false, Json::error_handler_t::replace);
    } catch (...) {
        return {};
    }
}

std::string to_compact_json(Json const& value)
{
    return dump(value, -1);
}

std::string to_pretty_json(Json const& value)
{
    return dump(value, 2);
}

Json const* json_member(Json const& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

std::string const* json_string(Json const& object, std::string_view key)
{
    auto const* member = json_member(object, key);
    return member && member->is_string() ? &member->get_ref<std::string const&>() : nullptr;
}

}
