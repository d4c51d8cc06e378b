/*
 * Drives the channel routes end to end through the separate morvane-api-pipe program. Each send
 * passes a method, a path, a body and header pairs, and the answer comes back as JSON holding
 * status, headers and body. The single test runs a fixed sequence: create two channels, list,
 * search, read, rename, fetch a picture range, reorder, then save and read settings. Later steps
 * rely on the ids and state left by earlier ones, so the order of calls matters.
 */
#include "store/identifiers.hpp"
#include "support/api_pipe_client.hpp"

#include "json/json.hpp"
#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::testing;

namespace {

// Scans the answer's list of [name, value] pairs with a case-sensitive comparison and returns the
// first match, or an empty string when no header has that name.
std::string header(Json const& answer, std::string_view name)
{
    for (auto const& pair : answer["headers"])
        if (pair[0].get<std::string>() == name)
            return pair[1];
    return {};
}

}

TEST(ChannelsThroughThePipe, CreateListSearchUpdatePictureOrderAndSettings)
{
    // The test is skipped rather than failed when the pipe program was not built alongside the
    // tests.
    if (!std::filesystem::exists(api_pipe_program()))
        GTEST_SKIP() << "morvane-api-pipe is not built";

    ScratchDir scratch("channels-pipe");
    // A Cyrillic root folder name checks that non-ASCII paths survive the trip to the child
    // program.
    auto const root = scratch / "Канали";
    std::filesystem::create_directories(root);
    auto pipe = ApiPipeClient::start(scratch, root, { "--base-url", "http://api.test" });
    ASSERT_TRUE(pipe);

    // Eight signature bytes plus 100 filler bytes make 108 bytes in all, which the Content-Range
    // check below relies on.
    std::string const png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(100, 'p');
    std::string const form = "--b\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nКотики\r\n"
                             "--b\r\nContent-Disposition: form-data; name=\"image\"; filename=\"cat.png\"\r\n"
                             "Content-Type: image/png\r\n\r\n"
        + png + "\r\n--b--\r\n";
    // Headers are sent as an array of [name, value] arrays.
    Json const multipart_headers = Json::array({ Json::array({ "Content-Type", "multipart/form-data; boundary=b" }) });

    auto const created = pipe->send("POST", "/channels", form, multipart_headers);
    ASSERT_EQ(created["status"], 201) << created["body"];
    std::string const cats = answer_json(created)["id"];
    // The channel id must equal folder_id of the channel's name.
    EXPECT_EQ(cats, folder_id("Котики"));
    EXPECT_TRUE(answer_json(created)["imageUrl"].get<std::string>().starts_with(
        "http://api.test/channels/" + cats + "/image?v="));
    ASSERT_EQ(
        pipe->send("POST", "/channels", "--b\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nDogs\r\n--b--\r\n",
            multipart_headers)["status"],
        201);
    std::string const dogs = folder_id("Dogs");

    auto const listed = answer_json(pipe->send("GET", "/channels"));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["name"], "Котики");
    // The search term is in upper case, so matching "Котики" shows that search ignores letter
    // case.
    auto const found = answer_json(pipe->send("GET", "/channels?q=%D0%9A%D0%9E%D0%A2")); // "КОТ"
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["id"], cats);
    EXPECT_EQ(answer_json(pipe->send("GET", "/channels/" + dogs))["name"], "Dogs");

    // One URL-encoded request both renames the channel and turns its visibility off.
    auto const updated = pipe->send("PATCH", "/channels/" + dogs, "name=Puppies&visible=0",
        Json::array({ Json::array({ "Content-Type", "application/x-www-form-urlencoded" }) }));
    EXPECT_EQ(updated["status"], 200);
    EXPECT_EQ(answer_json(updated)["name"], "Puppies");
    EXPECT_EQ(answer_json(updated)["visible"], false);

    // A suffix range of 8 bytes over 108 bytes covers bytes 100 to 107, as the Content-Range check
    // expects.
    auto const picture
        = pipe->send("GET", "/channels/" + cats + "/image", {}, Json::array({ Json::array({ "Range", "bytes=-8" }) }));
    EXPECT_EQ(picture["status"], 206);
    EXPECT_EQ(picture["body"], png.substr(png.size() - 8));
    EXPECT_EQ(header(picture, "Content-Range"), "bytes 100-107/108");
    EXPECT_EQ(header(picture, "Access-Control-Allow-Origin"), "*");

    // Only dogs is named, so it moves first and the unnamed channel follows with order 2.
    EXPECT_EQ(pipe->send("PUT", "/channels/order", to_compact_json(Json { { "ids", { dogs } } }))["status"], 204);
    auto const reordered = answer_json(pipe->send("GET", "/channels"));
    EXPECT_EQ(reordered[0]["id"], dogs);
    EXPECT_EQ(reordered[1]["order"], 2);

    // days is sent as the string "14" and read back as the number 14; a prompt with an empty name
    // is accepted.
    auto const settings = pipe->send("PUT", "/channels/" + cats + "/settings",
        R"({"days":"14","scenesGenerationPrompts":[{"name":"","prompt":"Describe the scene"}]})");
    EXPECT_EQ(settings["status"], 200) << settings["body"];
    auto const view = answer_json(pipe->send("GET", "/channels/" + cats + "/settings"));
    EXPECT_EQ(view["days"], 14);
    EXPECT_EQ(view["elevenLabs"], nullptr);
    EXPECT_EQ(view["scenesGenerationPrompts"][0]["prompt"], "Describe the scene");

    // finish returns the child's exit status, and 0 is expected.
    EXPECT_EQ(pipe->finish(), 0);
}
