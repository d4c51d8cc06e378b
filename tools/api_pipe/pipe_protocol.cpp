#include "pipe_protocol.hpp"

#include "platform/base64.hpp"

namespace morvane::pipe {

// Whole groups of three bytes, so that the pieces' base64 joins into the whole body's.
static constexpr std::size_t file_piece_size = 3 * 256 * 1024;

std::expected<PipeRequest, PipeLineError> parse_pipe_request(std::string_view line)
{
    auto parsed = parse_json(line);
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
    if (auto const* body = json_member(object, "body_b64"); body && !body->is_null()) {
        auto decoded = body->is_string() ? base64_decode(body->get_ref<std::string const&>()) : std::nullopt;
        if (!decoded)
            return fail("\"body_b64\" must be base64 text");
        request.request.body = std::move(*decoded);
    }
    return request;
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
