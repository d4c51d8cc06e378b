// A request URI decoded as the router does: the path before the first "?" into segments,
// the query after it into pairs.

#include "fuzz_check.hpp"
#include "http/url_decoding.hpp"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    auto uri = fuzz::as_text(data, size);
    auto question = uri.find('?');

    for (auto const& segment : split_request_path(uri.substr(0, question)))
        fuzz::require_utf8(segment, "a path segment is UTF-8");
    if (question != std::string_view::npos) {
        for (auto const& [name, value] : parse_form_urlencoded(uri.substr(question + 1))) {
            fuzz::require_utf8(name, "a query name is UTF-8");
            fuzz::require_utf8(value, "a query value is UTF-8");
        }
    }

    fuzz::require(percent_decode_bytes(uri).size() <= uri.size(), "decoding never grows the bytes");
    fuzz::require_utf8(decode_form_component(uri), "a form component is UTF-8");
    return 0;
}
