/*
 * Builds the JSON answers, the empty 204 and the CORS headers. The pre-flight answer starts as a
 * 204 and replaces its header list outright with the allowed methods, headers and cache lifetime.
 */
#include "http/responses.hpp"

namespace morvane {

HttpResponse json_response(uint16_t status, Json const& value)
{
    HttpResponse response;
    response.status = status;
    response.headers.emplace_back("Content-Type", std::string(json_content_type));
    // The body is compact JSON, and the content type always names UTF-8.
    response.body = to_compact_json(value);
    return response;
}

HttpResponse json_response(std::vector<Json> const& values)
{
    Json array = Json::array();
    for (auto const& value : values)
        array.push_back(value);
    return json_response(200, array);
}

HttpResponse no_content()
{
    HttpResponse response;
    response.status = 204;
    return response;
}

void add_cors_headers(HttpResponse& response)
{
    // The wildcard origin lets any page read the answers, and the exposed headers let scripts see
    // the range headers.
    response.set_header("Access-Control-Allow-Origin", "*");
    response.set_header("Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, Content-Length");
}

HttpResponse preflight_response()
{
    auto response = no_content();
    response.headers = {
        { "Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS" },
        { "Access-Control-Allow-Headers", "*" },
        { "Access-Control-Max-Age", "86400" },
    };
    return response;
}

}
