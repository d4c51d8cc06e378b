// A request body read by its Content-Type: the input's first line is the header's value,
// the rest is the body. Multipart bodies are the aim; URL-encoded ones come along.

#include "fuzz_check.hpp"
#include "http/request_body.hpp"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    auto [content_type, body] = fuzz::split_first_line(fuzz::as_text(data, size));
    ApiRequest request;
    request.request.method = "POST";
    request.request.headers.emplace_back("Content-Type", std::string(content_type));
    request.request.body = std::string(body);

    auto form = read_request_body(request);
    if (!form)
        return 0;
    // Names and texts are always UTF-8, whatever charset a part claims.
    for (auto const& [name, value] : form->fields) {
        fuzz::require_utf8(name, "field name is UTF-8");
        fuzz::require_utf8(value, "field value is UTF-8");
    }
    for (auto const& [name, file] : form->files) {
        fuzz::require_utf8(name, "file part name is UTF-8");
        fuzz::require_utf8(file.file_name, "file name is UTF-8");
        fuzz::require(file.bytes.size() <= body.size(), "file bytes come from the body");
    }
    return 0;
}
