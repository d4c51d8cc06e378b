/*
 * Turns request bodies into what handlers read. It parses strict JSON objects or values and checks
 * a body's length against a limit. It also reads forms, choosing URL-encoded or multipart parsing
 * from the Content-Type header and mapping every rejection to the translated badRequest error.
 */
#include "http/request_body.hpp"

#include "http/mime_type.hpp"
#include "http/multipart.hpp"
#include "http/url_decoding.hpp"
#include "i18n/translate.hpp"

namespace morvane {

namespace {

    bool is_visible_ascii_text(std::string_view text)
    {
        for (char c : text) {
            auto byte = static_cast<unsigned char>(c);
            // Only tab and printable ASCII pass, so any control byte or byte above 0x7E marks the
            // header as unusable.
            if (!(byte == '\t' || (byte >= 0x20 && byte <= 0x7E)))
                return false;
        }
        return true;
    }

}

AppError bad_request_error()
{
    return AppError::bad_request(translate("badRequest"));
}

Result<Json> parse_json_body(std::string_view body)
{
    // The JSON reader would skip a byte-order mark; a body must not carry one.
    if (body.starts_with("\xEF\xBB\xBF"))
        return std::unexpected(bad_request_error());
    auto parsed = parse_json(body);
    // Valid JSON that is not an object, such as an array or a number, is rejected.
    if (!parsed || !parsed->is_object())
        return std::unexpected(bad_request_error());
    return std::move(*parsed);
}

std::optional<Json> try_parse_json(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return std::nullopt;
    auto parsed = parse_json(bytes);
    if (!parsed)
        return std::nullopt;
    return std::move(*parsed);
}

Result<void> check_body_size(
    std::size_t length, std::size_t limit, std::string message, std::optional<std::string> field)
{
    // Example: length 100 with limit 100 passes, while 101 gives 413.
    if (length <= limit)
        return {};
    return std::unexpected(AppError::status(413, std::move(message), std::move(field)));
}

Result<FormData> read_request_body(ApiRequest const& request)
{
    std::string_view content_type = request.request.header("Content-Type").value_or("");
    // An unusable header is treated as absent, and so ends in badRequest below.
    if (!is_visible_ascii_text(content_type))
        content_type = {};

    constexpr std::string_view url_encoded = "application/x-www-form-urlencoded";
    // The test is a case-sensitive prefix match, so parameters after the type, such as a charset,
    // do not matter.
    if (content_type.starts_with(url_encoded))
        return FormData { parse_form_urlencoded(request.request.body), {} };

    auto mime = parse_mime_type(content_type);
    if (!mime || mime->type != "multipart" || mime->subtype != "form-data")
        return std::unexpected(bad_request_error());
    auto boundary = mime->parameter("boundary");
    if (!boundary)
        return std::unexpected(bad_request_error());
    return read_multipart_form(request.request.body, *boundary);
}

}
