/*
 * Answers the channel requests by checking the form or JSON body, resolving the storage root from
 * the config store, and passing the work to the channel store. Every returned channel goes through
 * channel_json. Each step is wrapped in TRY, so the first error ends the handler and becomes its
 * result. The handlers that read a form check the body's size against channel_form_limit before
 * parsing it, so an oversized picture is refused unread.
 */
#include "api/channel_handlers.hpp"

#include "api/channel_json.hpp"
#include "api/form_checks.hpp"
#include "http/request_body.hpp"
#include "http/responses.hpp"
#include "i18n/translate.hpp"
#include "store/channel_creation.hpp"
#include "store/channels.hpp"
#include "store/storage_root.hpp"
#include "text/unicode_text.hpp"

#include <algorithm>

namespace morvane {

namespace {

    Result<void> check_channel_form_size(ApiRequest const& request)
    {
        return check_body_size(request.request.body.size(), channel_form_limit, translate("imageTooBig"), "image");
    }

}

Result<HttpResponse> list_channels(AppState const& state, ApiRequest const& request)
{
    auto const q = request.query.find("q");
    // A missing q becomes an empty query, which matches every channel. The query and each name are
    // lower-cased by the same function, so q=" Кан " trims to "Кан", lowers to "кан" and matches
    // "Канал".
    std::string const query = lower_case_full(trim_unicode(q == request.query.end() ? "" : q->second));
    auto const root = TRY(storage_root(*state.config));
    auto const channels = TRY(list_channels_sorted(root));
    std::vector<Json> matching;
    for (auto const& channel : channels)
        if (query.empty() || lower_case_full(channel.name).find(query) != std::string::npos)
            matching.push_back(channel_json(state, channel));
    return json_response(matching);
}

Result<HttpResponse> create_channel(AppState const& state, ApiRequest const& request)
{
    TRY(check_channel_form_size(request));
    auto const form = TRY(read_request_body(request));
    // The name is validated before the storage root is resolved or anything is written.
    auto const name = TRY(validate_name(form_field(form, "name")));
    auto const image = TRY(image_part(form, "image"));
    auto const root = TRY(storage_root(*state.config));
    auto const channel = TRY(create_channel_folder(root, name, image));
    return json_response(201, channel_json(state, channel));
}

Result<HttpResponse> read_channel_answer(AppState const& state, std::string_view channel_id)
{
    auto const root = TRY(storage_root(*state.config));
    auto const channel = TRY(get_channel(root, channel_id));
    return json_response(200, channel_json(state, channel));
}

Result<HttpResponse> update_channel_answer(
    AppState const& state, ApiRequest const& request, std::string_view channel_id)
{
    TRY(check_channel_form_size(request));
    auto const form = TRY(read_request_body(request));
    auto const root = TRY(storage_root(*state.config));
    auto image = TRY(image_part(form, "image"));

    // Only "1" or "0" touches visibility. An absent field or any other value leaves it as it is.
    auto const visible = form_field(form, "visible");
    if (visible == "1" || visible == "0")
        TRY(set_channel_visible(root, channel_id, visible == "1"));

    ChannelUpdate update;
    update.name = TRY(validate_name(form_field(form, "name")));
    // A new picture takes precedence over removeImage. With neither, the update's image is left as
    // ChannelUpdate sets it.
    if (image)
        update.image = std::move(*image);
    else if (form_field(form, "removeImage") == "1")
        update.image = RemovePicture {};
    auto const channel = TRY(update_channel(root, channel_id, update));
    return json_response(200, channel_json(state, channel));
}

Result<HttpResponse> channel_image(AppState const& state, ApiRequest const& request, std::string_view channel_id)
{
    auto const root = TRY(storage_root(*state.config));
    auto const path = TRY(channel_image_path(root, channel_id));
    return find_image(request, path);
}

Result<HttpResponse> reorder_channels(AppState const& state, std::string_view body)
{
    auto const parsed = TRY(parse_json_body(body));
    auto const* ids = json_member(parsed, "ids");
    // Every id must be a string before any is copied. A missing, non-array or mixed list is a bad
    // request, while an empty array goes on to set_channel_order.
    if (!ids || !ids->is_array() || !std::ranges::all_of(*ids, [](Json const& id) { return id.is_string(); }))
        return std::unexpected(bad_request_error());

    std::vector<std::string> channel_ids;
    // The check above ensures that get_ref finds a string for each element.
    for (auto const& id : *ids)
        channel_ids.push_back(id.get_ref<std::string const&>());
    auto const root = TRY(storage_root(*state.config));
    TRY(set_channel_order(root, channel_ids));
    return no_content();
}

}
