/*
 * Checks the pipe's line protocol in both directions without starting a process. write_pipe_answer
 * is fed responses, and the parts it writes are joined and parsed back. parse_pipe_request is fed
 * lines, and its request or refusal is compared with a table. written_answer always writes with id
 * 7 and counts how many parts the writer hands over, which shows how a file body is split.
 */
#include "pipe_protocol.hpp"
#include "platform/base64.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::testing;

namespace {

// The writer's piece: whole groups of three bytes.
constexpr std::size_t piece = 3 * 256 * 1024;

Json written_answer(HttpResponse const& response, std::size_t* pieces = nullptr)
{
    std::string line;
    std::size_t count = 0;
    // Each call of the callback is one written part; joined in order they must form one JSON line.
    pipe::write_pipe_answer(7, response, [&](std::string_view part) {
        line += part;
        ++count;
    });
    if (pieces)
        *pieces = count;
    // Text that doesn't parse yields an empty Json, so later field checks fail rather than throw.
    return parse_json(line).value_or(Json());
}

}

// Two whole pieces and a little: the pieces' base64 must join into the body's own.
TEST(PipeProtocol, FileBodyIsWrittenInPiecesAndAShortenedFileEndsInAnError)
{
    ScratchDir dir;
    // With piece at 786432 bytes, a multiple of three whose base64 has no padding, this is two
    // full pieces and a five-byte third.
    std::string content(2 * piece + 5, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 % 253);
    morvane::testing::write_bytes(dir / "render.mp4", content);

    HttpResponse response { .status = 200, .headers = { { "Content-Type", "video/mp4" } } };
    response.file_body = *FileBody::open(dir / "render.mp4");
    std::size_t pieces = 0;
    auto whole = written_answer(response, &pieces);
    EXPECT_EQ(pieces, 5u) << "the head, three pieces of the file and the end";
    EXPECT_EQ(to_compact_json(whole["headers"]), R"([["Content-Type","video/mp4"]])");
    EXPECT_TRUE(base64_decode(whole["body_b64"].get<std::string>()) == content);
    EXPECT_FALSE(whole.contains("error"));

    // The file is opened anew at full size and only then cut to piece + 10 bytes, so the writer
    // expects more than it finds.
    response.file_body = *FileBody::open(dir / "render.mp4");
    std::filesystem::resize_file(dir / "render.mp4", piece + 10);
    auto shortened = written_answer(response);
    EXPECT_EQ(shortened["status"], 200);
    // Only the first whole piece appears in the body; the ten bytes past it do not, and the error
    // names both the size found and the size expected.
    EXPECT_TRUE(base64_decode(shortened["body_b64"].get<std::string>()) == content.substr(0, piece));
    EXPECT_EQ(shortened["error"],
        "the file ended after " + std::to_string(piece + 10) + " of its " + std::to_string(content.size()) + " bytes");

    // Without a file body the answer is one line with empty headers.
    auto plain = written_answer(HttpResponse { .status = 404, .body = "{}" });
    EXPECT_EQ(to_compact_json(plain), R"({"id":7,"status":404,"headers":[],"body_b64":"e30="})");
}

// A body is read straight from the line where JSON would read it the same; every other
// spelling goes through the document reader and must come out as the JSON says.
TEST(PipeProtocol, RequestBodyReadsAsTheJsonSaysWhateverItsSpelling)
{
    // A Case with no body is a refused line, with the message and id the refusal must carry.
    struct Case {
        std::string_view line;
        std::optional<std::string> body; // none: the line is refused
        Json id;
        std::string_view error;
    };
    // The lines vary the spelling of one body: spacing and key order, empty and null, an escaped
    // slash, an escaped key name, a repeated key where the last wins, and body_b64 text inside the
    // id and uri that a text search could mistake for the field.
    Case const cases[] = {
        { R"({"id":1,"method":"PUT","uri":"/x","body_b64":"QUJD"})", "ABC", 1, "" },
        { R"( {"body_b64" : "QUI=", "id":2,"method":"PUT","uri":"/x"} )", "AB", 2, "" },
        { R"({"id":3,"method":"PUT","uri":"/x","body_b64":""})", "", 3, "" },
        { R"({"id":4,"method":"PUT","uri":"/x","body_b64":null})", "", 4, "" },
        { R"({"id":5,"method":"PUT","uri":"/x","body_b64":"Pz8\/"})", "???", 5, "" },
        { R"({"id":6,"method":"PUT","uri":"/x","body\u005fb64":"QUJD"})", "ABC", 6, "" },
        { R"({"id":7,"method":"PUT","uri":"/x","body_b64":"QQ==","body_b64":"QUJD"})", "ABC", 7, "" },
        { R"({"id":{"body_b64":"QQ=="},"method":"PUT","uri":"/x \"body_b64\":","body_b64":"QUJD"})", "ABC",
            Json { { "body_b64", "QQ==" } }, "" },
        { R"({"id":{"body_b64":"QQ=="},"method":"PUT","uri":"/x"})", "", Json { { "body_b64", "QQ==" } }, "" },
        { R"({"id":9,"method":"PUT","uri":"/x","body_b64":"QUJ"})", std::nullopt, 9,
            "\"body_b64\" must be base64 text" },
        { "{\"id\":10,\"method\":\"PUT\",\"uri\":\"/x\",\"body_b64\":\"QU\tJD\"}", std::nullopt, nullptr,
            "the line is not one JSON object" },
        { R"({"id":11,"method":"PUT","body_b64":"QUJD"})", std::nullopt, 11, "\"method\" and \"uri\" must be strings" },
        { R"({"id":12,"method":"PUT","uri":"/x","body_b64":"QUJD"} {})", std::nullopt, nullptr,
            "the line is not one JSON object" },
        { R"([{"id":13,"method":"PUT","uri":"/x","body_b64":"QUJD"}])", std::nullopt, nullptr,
            "the line is not one JSON object" },
    };
    for (auto const& c : cases) {
        auto request = pipe::parse_pipe_request(c.line);
        if (c.body) {
            ASSERT_TRUE(request.has_value()) << c.line << ": " << request.error().message;
            EXPECT_EQ(request->request.body, *c.body) << c.line;
            EXPECT_EQ(request->id, c.id) << c.line;
            // Only the prefix is compared because one case's uri carries more text after /x.
            EXPECT_EQ(request->request.uri.substr(0, 2), "/x") << c.line;
        } else {
            // Refused lines keep their id when they are one JSON object naming it, and carry null
            // otherwise.
            ASSERT_FALSE(request.has_value()) << c.line;
            EXPECT_EQ(request.error().message, c.error) << c.line;
            EXPECT_EQ(request.error().id, c.id) << c.line;
        }
    }
}
