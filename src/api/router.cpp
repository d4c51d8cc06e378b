/*
 * Turns each HTTP request into exactly one answer. OPTIONS gets a pre-flight answer before any
 * decoding; other requests are decoded, matched against a route table and passed to the matching
 * row's handler with the captured segments. A handler error or an unmatched path becomes an error
 * answer, and any exception becomes an internal error. CORS headers are added to every answer.
 */
#include "api/router.hpp"

#include "api/channel_handlers.hpp"
#include "api/channel_settings_handlers.hpp"
#include "api/elevenlabs_key_routes.hpp"
#include "api/schedule.hpp"
#include "api/settings_handlers.hpp"
#include "api/video_routes.hpp"
#include "elevenlabs/queries.hpp"
#include "http/error_response.hpp"
#include "http/responses.hpp"
#include "http/route_match.hpp"
#include "i18n/translate.hpp"

#include <array>

namespace morvane {

namespace {

    Result<HttpResponse> route_not_found(RouteContext const&)
    {
        return std::unexpected(AppError::not_found(translate("notFound.route")));
    }

    Result<HttpResponse> health(RouteContext const&)
    {
        return json_response(200, Json { { "ok", true } });
    }

    // Each handler is a captureless lambda, which converts to the plain function pointer a Route
    // holds; this lets the table be built at compile time.
    constexpr auto routes = std::to_array<Route>({
        { "GET", "/health", health },
        { "GET", "/settings", [](RouteContext const& r) -> Result<HttpResponse> { return settings_view(r.state); } },
        { "PUT", "/settings", [](RouteContext const& r) { return update_settings(r.state, r.request.request.body); } },
        { "PUT", "/settings/eula", [](RouteContext const& r) { return accept_eula(r.state, r.request.request.body); } },
        { "PUT", "/settings/language",
            [](RouteContext const& r) { return set_language(r.state, r.request.request.body); } },
        { "GET", "/legal/:name", [](RouteContext const& r) { return legal_document(r.params[0]); } },
        { "GET", "/schedule", [](RouteContext const& r) { return get_schedule(r.state); } },
        { "GET", "/channels", [](RouteContext const& r) { return list_channels(r.state, r.request); } },
        { "POST", "/channels", [](RouteContext const& r) { return create_channel(r.state, r.request); } },
        { "PUT", "/channels/order",
            [](RouteContext const& r) { return reorder_channels(r.state, r.request.request.body); } },
        { "GET", "/channels/:c", [](RouteContext const& r) { return read_channel_answer(r.state, r.params[0]); } },
        { "PATCH", "/channels/:c",
            [](RouteContext const& r) { return update_channel_answer(r.state, r.request, r.params[0]); } },
        { "GET", "/channels/:c/image",
            [](RouteContext const& r) { return channel_image(r.state, r.request, r.params[0]); } },
        { "GET", "/channels/:c/settings",
            [](RouteContext const& r) { return get_channel_settings(r.state, r.params[0]); } },
        { "PUT", "/channels/:c/settings",
            [](RouteContext const& r) {
                return update_channel_settings(r.state, r.request.request.body, r.params[0]);
            } },
        { "GET", "/elevenlabs/:k/voices",
            [](RouteContext const& r) { return answer_elevenlabs_query(r.state, r.params[0], elevenlabs_voices); } },
        { "GET", "/elevenlabs/:k/models",
            [](RouteContext const& r) { return answer_elevenlabs_query(r.state, r.params[0], elevenlabs_models); } },
        { "GET", "/elevenlabs/:k/account",
            [](RouteContext const& r) { return answer_elevenlabs_query(r.state, r.params[0], elevenlabs_account); } },
        // Everything below a channel's videos goes to the video router, any method.
        { "*", "/channels/:c/videos/*",
            [](RouteContext const& r) { return route_video_request(r.state, r.request, r.params[0], r.rest); } },
    });

    // The params and rest spans point into the match held by found, so they are valid only during
    // this handler call. A request that matches no row gets empty captures.
    Result<HttpResponse> dispatch(AppState const& state, ApiRequest const& request, std::span<Route const> table)
    {
        auto found = find_route(table, request.method, request.segments);
        if (!found)
            return route_not_found(RouteContext { state, request, {}, {} });
        return found->row.handler(RouteContext { state, request, found->match.params, found->match.rest });
    }

    HttpResponse answer(AppState const& state, HttpRequest request, std::span<Route const> table)
    {
        // Answered before decoding, so a pre-flight to any path, even one with no row, gets the
        // pre-flight answer.
        if (request.method == "OPTIONS")
            return preflight_response();
        auto api = decode_api_request(std::move(request));
        auto result = dispatch(state, api, table);
        return result ? std::move(*result) : error_response(result.error());
    }

}

HttpResponse route_request(AppState const& state, HttpRequest request)
{
    return route_request_with_table(state, std::move(request), routes);
}

HttpResponse route_request_with_table(AppState const& state, HttpRequest request, std::span<Route const> table)
{
    HttpResponse response;
    // The try covers decoding, matching and the handler, so no exception leaves this function. A
    // std::exception keeps its message; anything else gets a fixed one.
    try {
        response = answer(state, std::move(request), table);
    } catch (std::exception const& error) {
        response = error_response(AppError::internal(error.what()));
    } catch (...) {
        response = error_response(AppError::internal("unknown exception"));
    }
    // Added after the try, so error and pre-flight answers carry the same CORS headers as
    // successful ones.
    add_cors_headers(response);
    return response;
}

}
