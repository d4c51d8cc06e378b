/*
 * Drives the API pipe program end to end through ApiPipeClient. It creates a channel and a video
 * in it, then walks that video through listing, a multipart update with a thumbnail, an audio
 * upload and a render sent in chunks out of order. Each step reads the JSON answer of an earlier
 * step, so the channel id, video id, upload id and served URLs chain the calls together. The
 * single pipe process is finished at the end, and exit code 0 is expected.
 */
#include "api/video_fixture.hpp"
#include "platform/base64.hpp"
#include "support/api_pipe_client.hpp"

using namespace morvane;
using namespace morvane::testing;
namespace fs = std::filesystem;

namespace {

// Turns name/value pairs into a JSON array of two-element arrays, the header shape the pipe's
// messages carry.
Json headers(std::vector<std::pair<std::string, std::string>> const& list)
{
    Json array = Json::array();
    for (auto const& [name, value] : list)
        array.push_back(Json::array({ name, value }));
    return array;
}

Json const multipart_headers = headers({ { "Content-Type", "multipart/form-data; boundary=" + form_boundary } });

// Returns the value of the first header whose name matches exactly, case included, or an empty
// string when none does.
std::string header_of(Json const& answer, std::string_view name)
{
    for (auto const& pair : answer["headers"])
        if (pair[0].get<std::string>() == name)
            return pair[1];
    return {};
}

TEST(VideosThroughThePipe, CreateListUpdateUploadAudioAndARenderInChunks)
{
    // Skips rather than fails when the pipe program has not been built beside the tests.
    if (!fs::exists(api_pipe_program()))
        GTEST_SKIP() << "morvane-api-pipe is not built";
    ScratchDir scratch("videos-pipe");
    auto const root = scratch / "channels";
    fs::create_directories(root);
    auto pipe = ApiPipeClient::start(scratch, root);
    ASSERT_TRUE(pipe);

    auto const channel = pipe->send(
        "POST", "/channels", "name=Travel", headers({ { "Content-Type", "application/x-www-form-urlencoded" } }));
    ASSERT_EQ(channel["status"], 201) << channel["body"];
    std::string const videos = "/channels/" + answer_json(channel)["id"].get<std::string>() + "/videos";

    auto const created = pipe->send("POST", videos,
        multipart_body({ { "title", "Spring trip" }, { "script", "Hello\r\nworld" } }), multipart_headers);
    ASSERT_EQ(created["status"], 201) << created["body"];
    auto const video = answer_json(created);
    std::string const id = video["id"];
    // The script's CRLF comes back as a single line feed.
    EXPECT_EQ(video["script"], "Hello\nworld");
    EXPECT_TRUE(fs::exists(root / "Travel/1. Spring trip/transcription.txt"));
    // With one video in the channel, the list must equal a one-element array holding exactly what
    // the single-video GET returns.
    EXPECT_EQ(
        answer_json(pipe->send("GET", videos)), Json::array({ answer_json(pipe->send("GET", videos + "/" + id)) }));

    auto const updated = pipe->send("PATCH", videos + "/" + id,
        multipart_body({ { "title", "Spring trip" }, { "uploaded", "1" }, { "thumbnail", png_bytes, "t.png" } }),
        multipart_headers);
    ASSERT_EQ(updated["status"], 200) << updated["body"];
    std::string const thumbnail_url = answer_json(updated)["thumbnailUrl"];
    auto const thumbnail = pipe->send("GET", thumbnail_url.substr(std::string("api://localhost").size()));
    EXPECT_EQ(thumbnail["body"], png_bytes);
    EXPECT_EQ(answer_json(pipe->send("PATCH", videos + "/" + id,
                  multipart_body({ { "title", "x" }, { "thumbnail", "not a picture", "t.png" } }), multipart_headers)),
        (Json { { "error", translate("imageFormats") }, { "field", "thumbnail" } }));

    auto const audio = pipe->send("POST", videos + "/" + id + "/audio",
        multipart_body({ { "file", mp3_bytes, "voice.mp3" } }), multipart_headers);
    ASSERT_EQ(audio["status"], 201) << audio["body"];
    EXPECT_EQ(answer_json(pipe->send("GET", videos + "/" + id + "/audio"))[0]["name"], "voice");

    auto const render = videos + "/" + id + "/editor/render";
    std::string const upload = answer_json(pipe->send("POST", render))["id"];
    std::string const movie = std::string(1000, 'm') + std::string(500, 'n');
    // Chunks are sent out of order: the last 500 bytes at offset 1000 first, then the first 1000
    // bytes at offset 0.
    EXPECT_EQ(pipe->send("PUT", render + "/" + upload + "?position=1000", movie.substr(1000))["status"], 204);
    EXPECT_EQ(pipe->send("PUT", render + "/" + upload + "?position=0", movie.substr(0, 1000))["status"], 204);
    // This position is one more than the largest signed 64-bit value and must be refused with 400.
    EXPECT_EQ(pipe->send("PUT", render + "/" + upload + "?position=9223372036854775808", "x")["status"], 400);
    auto const finished = pipe->send("POST", render + "/" + upload + "/finish");
    ASSERT_EQ(finished["status"], 201) << finished["body"];
    // Once finished, the upload id is gone, so a second finish and a late chunk both get 404.
    EXPECT_EQ(pipe->send("POST", render + "/" + upload + "/finish")["status"], 404);
    EXPECT_EQ(pipe->send("PUT", render + "/" + upload + "?position=0", "late")["status"], 404);

    std::string const render_url = answer_json(finished)["url"];
    // Bytes 990 to 1009 straddle the two chunks, ten from each, and the total of 1000 plus 500
    // gives the /1500 in Content-Range.
    auto const range = pipe->send("GET", render_url.substr(std::string("api://localhost").size()), {},
        headers({ { "Range", "bytes=990-1009" } }));
    EXPECT_EQ(range["status"], 206);
    EXPECT_EQ(range["body"], movie.substr(990, 20)) << range["headers"];
    EXPECT_EQ(header_of(range, "Content-Range"), "bytes 990-1009/1500");
    EXPECT_EQ(answer_json(pipe->send("GET", videos + "/" + id + "/editor/videos"))[0]["name"], "Spring trip");

    EXPECT_EQ(pipe->finish(), 0);
}

}
