/*
 * Splits the URI at its first "?" into decoded path segments and a form-decoded query; without a
 * "?" the query stays empty.
 */
#include "http/api_request.hpp"

#include "http/url_decoding.hpp"

namespace morvane {

ApiRequest decode_api_request(HttpRequest request)
{
    std::string_view uri = request.uri;
    auto question = uri.find('?');
    ApiRequest api;
    api.segments = split_request_path(uri.substr(0, question));
    if (question != std::string_view::npos)
        api.query = parse_form_urlencoded(uri.substr(question + 1));
    api.method = request.method;
    // Moved last, because uri views this request's text.
    api.request = std::move(request);
    return api;
}

}
