#pragma once

// The one JSON form of a channel in every answer.

#include "api/app_state.hpp"
#include "store/channels.hpp"

#include "json/json.hpp"
#include <cstdint>
#include <string_view>

namespace morvane {

// {id, name, createdAt, updatedAt, order, visible, imageUrl}; imageUrl is null without a
// picture, else base URL + "/channels/<id>/image?v=<version>".
Json channel_json(AppState const& state, Channel const& channel);

// The version value of a file URL: the RFC 3339 time in milliseconds since 1970, or 0 when
// the text does not read as one. A new updatedAt gives a new value.
int64_t version_from_timestamp(std::string_view updated_at);

}
