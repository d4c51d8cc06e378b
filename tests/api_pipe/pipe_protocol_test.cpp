#include "pipe_protocol.hpp"
#include "platform/base64.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

using namespace morvane;
using morvane::testing::ScratchDir;

namespace {

// The writer's piece: whole groups of three bytes.
constexpr std::size_t piece = 3 * 256 * 1024;

Json written_answer(HttpResponse const& response, std::size_t* pieces = nullptr)
{
    std::string line;
    std::size_t count = 0;
    pipe::write_pipe_answer(7, response, [&](std::string_view part) {
        line += part;
        ++count;
    });
    if (pieces)
        *pieces = count;
    return parse_json(line).value_or(Json());
}

}

// Two whole pieces and a little: the pieces' base64 must join into the body's own.
TEST(PipeProtocol, FileBodyIsWrittenInPiecesAndAShortenedFileEndsInAnError)
{
    ScratchDir dir;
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

    response.file_body = *FileBody::open(dir / "render.mp4");
    std::filesystem::resize_file(dir / "render.mp4", piece + 10);
    auto shortened = written_answer(response);
    EXPECT_EQ(shortened["status"], 200);
    EXPECT_TRUE(base64_decode(shortened["body_b64"].get<std::string>()) == content.substr(0, piece));
    EXPECT_EQ(shortened["error"],
        "the file ended after " + std::to_string(piece + 10) + " of its " + std::to_string(content.size()) + " bytes");

    auto plain = written_answer(HttpResponse { .status = 404, .body = "{}" });
    EXPECT_EQ(to_compact_json(plain), R"({"id":7,"status":404,"headers":[],"body_b64":"e30="})");
}
