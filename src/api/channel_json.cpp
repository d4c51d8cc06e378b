/*
 * Builds the JSON record of a channel; when the channel has a picture, its URL ends in a version
 * query taken from updatedAt, so a channel with a changed updatedAt gets a new picture URL.
 */
#include "api/channel_json.hpp"

#include "text/rfc3339.hpp"

namespace morvane {

int64_t version_from_timestamp(std::string_view updated_at)
{
    // An updatedAt that does not parse gives 0, so every such channel's picture URL ends in
    // "?v=0".
    return parse_rfc3339_millis(updated_at).value_or(0);
}

Json channel_json(AppState const& state, Channel const& channel)
{
    Json image_url = nullptr;
    if (channel.image)
        image_url = state.base_url + "/channels/" + channel.id
            + "/image?v=" + std::to_string(version_from_timestamp(channel.updated_at));
    return Json {
        { "id", channel.id },
        { "name", channel.name },
        { "createdAt", channel.created_at },
        { "updatedAt", channel.updated_at },
        { "order", channel.order },
        { "visible", channel.visible },
        { "imageUrl", std::move(image_url) },
    };
}

}
