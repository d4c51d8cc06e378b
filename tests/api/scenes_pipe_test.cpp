/*
 * Drives the scene routes end to end through the separate pipe program, and skips when that
 * program isn't built. It creates a video, puts a scene list and prompts, uploads one tied and one
 * untied image, then reads the list back. Requests go out as method, path, body and headers, and
 * answers come back as JSON with status and body. Multipart bodies are written by hand with the
 * boundary b. The pipe must finish with 0 after the exchange.
 */
#include "i18n/translate.hpp"
#include "store/identifiers.hpp"
#include "support/api_pipe_client.hpp"
#include "support/scratch_dir.hpp"

#include "json/json.hpp"
#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::testing;

TEST(ScenesThroughThePipe, CreateAVideoPutScenesAndPromptsUploadGalleryImages)
{
    if (!std::filesystem::exists(api_pipe_program()))
        GTEST_SKIP() << "morvane-api-pipe is not built";
    ScratchDir scratch("scenes-pipe");
    auto const root = scratch / "Канали";
    std::filesystem::create_directories(root / "Канал");
    // Starts the pipe on the scratch folder with the channels root below it.
    auto pipe = ApiPipeClient::start(scratch, root);
    ASSERT_TRUE(pipe);

    Json const form_headers = Json::array({ Json::array({ "Content-Type", "multipart/form-data; boundary=b" }) });
    // Builds a whole multipart body holding one part; with a file name it also gives the part a
    // PNG content type.
    auto const form = [](std::string const& name, std::string const& value, std::string const& file_name = {}) {
        std::string part = "--b\r\nContent-Disposition: form-data; name=\"" + name + "\"";
        if (!file_name.empty())
            part += "; filename=\"" + file_name + "\"\r\nContent-Type: image/png";
        return part + "\r\n\r\n" + value + "\r\n--b--\r\n";
    };
    std::string const videos = "/channels/" + folder_id("Канал") + "/videos";

    auto const created = pipe->send("POST", videos, form("title", "Перше відео"), form_headers);
    ASSERT_EQ(created["status"], 201) << created["body"];
    // The new video's id from the 201 answer forms the base URI for the remaining requests.
    std::string const video_uri = videos + "/" + answer_json(created)["id"].get<std::string>();
    std::string const scenes_uri = video_uri + "/scenes";

    auto const put = pipe->send("PUT", scenes_uri,
        R"({"scenes":[{"number":3,"key":"00-07","start":"0:07","end":"0:09","duration":2.34567,"text":"Речення.","images":["x"]}]})");
    ASSERT_EQ(put["status"], 200) << put["body"];
    auto const stored = answer_json(put)["scenes"][0];
    // Duration is rounded to three decimals, so 2.34567 becomes 2.346; the posted images are
    // dropped and the image prompt starts empty.
    EXPECT_EQ(stored["duration"], 2.346);
    EXPECT_EQ(stored["images"], Json::array());
    EXPECT_EQ(stored["imagePrompt"], "");

    EXPECT_EQ(
        pipe->send("PUT", scenes_uri + "/prompts", R"({"prompts":{"00-07":{"imagePrompt":"a fox"}}})")["status"], 204);

    // The PNG signature followed by 40 filler bytes.
    std::string const png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(40, 'p');
    auto const tied = pipe->send("POST", video_uri + "/images", form("file", png, "00-07.jpg"), form_headers);
    EXPECT_EQ(tied["status"], 201) << tied["body"];
    EXPECT_EQ(answer_json(tied)["name"], "00-07");
    // cover.png carries no scene key or number, so it is refused with 400 and a message that names
    // it.
    auto const untied = pipe->send("POST", video_uri + "/images", form("file", png, "cover.png"), form_headers);
    EXPECT_EQ(untied["status"], 400);
    EXPECT_EQ(answer_json(untied)["field"], "images");
    EXPECT_NE(answer_json(untied)["error"].get<std::string>().find("cover.png"), std::string::npos);

    auto const listed = answer_json(pipe->send("GET", scenes_uri))["scenes"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["imagePrompt"], "a fox");
    // The listing shows the stored prompt and the tied upload under its .png name, with the same
    // id as the upload answer.
    EXPECT_EQ(listed[0]["images"], Json::array({ "00-07.png" }));
    ASSERT_EQ(listed[0]["imageItems"].size(), 1u);
    EXPECT_EQ(listed[0]["imageItems"][0]["id"], answer_json(tied)["id"]);

    EXPECT_EQ(pipe->finish(), 0);
}
