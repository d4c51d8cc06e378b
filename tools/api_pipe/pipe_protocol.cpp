#include "pipe_protocol.hpp"

#include "platform/base64.hpp"

#include <optional>

namespace morvane::pipe {

// Whole groups of three bytes, so that the pieces' base64 joins into the whole body's.
static constexpr std::size_t file_piece_size = 3 * 256 * 1024;

namespace {

    // Where the text of a JSON string that opens just before `begin` ends (its closing
    // quote), and whether it holds an escape; npos when it never ends.
    std::size_t string_end(std::string_view line, std::size_t begin, bool& escaped)
    {
        for (std::size_t i = begin; i < line.size(); ++i) {
            if (line[i] == '"')
                return i;
            if (line[i] == '\\') {
                escaped = true;
                ++i;
            }
        }
        return std::string_view::npos;
    }

    std::size_t skip_space(std::string_view line, std::size_t i)
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n' || line[i] == '\r'))
            ++i;
        return i;
    }

    // The text of the top-level "body_b64" member, up to the next quote, found without
    // reading the body as JSON (a render piece is many MiB of it); only where the member
    // appears once under that very spelling. Anything else is left to the document reader,
    // and so is text that does not decode: an escape is no base64.
    std::optional<std::string_view> plain_body_text(std::string_view line)
    {
        std::optional<std::string_view> found;
        int depth = 0;
        bool key_next = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            char const c = line[i];
            if (c == '"') {
                bool escaped = false;
                auto const end = string_end(line, i + 1, escaped);
                if (end == std::string_view::npos)
                    return std::nullopt;
                bool const is_key = depth == 1 && key_next;
                auto const text = line.substr(i + 1, end - i - 1);
                i = end;
                key_next = false;
                if (!is_key)
                    continue;
                if (escaped)
                    return std::nullopt;
                if (text != "body_b64")
                    continue;
                if (found)
                    return std::nullopt;
                std::size_t value = skip_space(line, end + 1);
                if (value >= line.size() || line[value] != ':')
                    return std::nullopt;
                value = skip_space(line, value + 1);
                if (value >= line.size() || line[value] != '"')
                    return std::nullopt;
                auto const close = line.find('"', value + 1);
                if (close == std::string_view::npos)
                    return std::nullopt;
                found = line.substr(value + 1, close - value - 1);
                i = close;
            } else if (c == '{' || c == '[') {
                ++depth;
                key_next = c == '{' && depth == 1;
            } else if (c == '}' || c == ']') {
                --depth;
            } else if (c == ',' && depth == 1) {
                key_next = true;
            }
        }
        return found;
    }

    // `body`, when given, is the decoded "body_b64" member, which `document` holds empty.
    std::expected<PipeRequest, PipeLineError> read_request(
        std::string_view document, std::optional<std::string> body = std::nullopt)
    {
        auto parsed = parse_json(document);
        if (!parsed || !parsed->is_object())
            return std::unexpected(PipeLineError { "the line is not one JSON object", nullptr });
        auto const& object = *parsed;
        Json id = object.contains("id") ? object["id"] : Json(nullptr);
        auto fail = [&](std::string message) { return std::unexpected(PipeLineError { std::move(message), id }); };

        PipeRequest request { id, {} };
        auto const* method = json_string(object, "method");
        auto const* uri = json_string(object, "uri");
        if (!method || !uri)
            return fail("\"method\" and \"uri\" must be strings");
        request.request.method = *method;
        request.request.uri = *uri;

        if (auto const* headers = json_member(object, "headers"); headers && !headers->is_null()) {
            if (!headers->is_array())
                return fail("\"headers\" must be an array of [name, value] pairs");
            for (auto const& pair : *headers) {
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                    return fail("\"headers\" must be an array of [name, value] pairs");
                request.request.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
            }
        }
        if (auto const* member = json_member(object, "body_b64"); member && !member->is_null()) {
            auto decoded = !member->is_string() ? std::nullopt
                : body                          ? std::move(body)
                                                : base64_decode(member->get_ref<std::string const&>());
            if (!decoded)
                return fail("\"body_b64\" must be base64 text");
            request.request.body = std::move(*decoded);
        }
        return request;
    }

}

std::expected<PipeRequest, PipeLineError> parse_pipe_request(std::string_view line)
{
    auto const body_text = plain_body_text(line);
    // Text that is not base64 may not be JSON text either: the whole line decides how it fails.
    auto body = body_text ? base64_decode(*body_text) : std::nullopt;
    if (!body)
        return read_request(line);
    auto const cut = static_cast<std::size_t>(body_text->data() - line.data());
    std::string document;
    document.reserve(line.size() - body_text->size());
    document.append(line.substr(0, cut)).append(line.substr(cut + body_text->size()));
    return read_request(document, std::move(body));
}

void write_pipe_answer(Json const& id, HttpResponse const& response, std::function<void(std::string_view)> const& write)
{
    auto headers = Json::array();
    for (auto const& [name, value] : response.headers)
        headers.push_back(Json::array({ name, value }));
    write("{\"id\":" + to_compact_json(id) + ",\"status\":" + std::to_string(response.status)
        + ",\"headers\":" + to_compact_json(headers) + ",\"body_b64\":\"");
    if (!response.file_body) {
        write(base64_encode(response.body));
        write("\"}");
        return;
    }
    std::string piece(file_piece_size, '\0');
    uint64_t offset = 0;
    while (true) {
        auto got = response.file_body->read_at(offset, piece);
        if (!got) {
            write("\",\"error\":" + to_compact_json(Json(got.error().message)) + "}");
            return;
        }
        if (*got == 0)
            break;
        write(base64_encode(std::string_view(piece).substr(0, *got)));
        offset += *got;
    }
    write("\"}");
}

}
