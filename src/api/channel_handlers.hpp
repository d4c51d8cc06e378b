#pragma once

// The channel requests: list and search, create, read, update, picture, and order.
// Channels are never deleted.

#include "api/app_state.hpp"
#include "error/app_error.hpp"
#include "http/api_request.hpp"
#include "http/message.hpp"

#include <cstddef>
#include <string_view>

namespace morvane {

// The limit of the channel forms, which carry one picture of at most 2 MiB.
inline constexpr std::size_t channel_form_limit = 0x210000;

// GET /channels[?q=]: every channel in list order whose lower-cased name contains the
// trimmed, lower-cased query; hidden channels included.
Result<HttpResponse> list_channels(AppState const& state, ApiRequest const& request);

// POST /channels: multipart {name, image?} → 201 with the new channel.
Result<HttpResponse> create_channel(AppState const& state, ApiRequest const& request);

// GET /channels/{c}
Result<HttpResponse> read_channel_answer(AppState const& state, std::string_view channel_id);

// PATCH /channels/{c}: form {visible?, name, image?, removeImage?} → 200 with the channel.
// A visibility change is written first and stays even when the name is refused.
Result<HttpResponse> update_channel_answer(
    AppState const& state, ApiRequest const& request, std::string_view channel_id);

// GET /channels/{c}/image: the picture, whole or a byte range.
Result<HttpResponse> channel_image(AppState const& state, ApiRequest const& request, std::string_view channel_id);

// PUT /channels/order {ids: [...]}: the named channels first, in that order, then the
// others in their current order; orders become 1..n. Nothing is written until every
// identifier has resolved.
Result<HttpResponse> reorder_channels(AppState const& state, std::string_view body);

}
