/*
 * Tests the channel routes in-process through the RouteTest fixture: creation from multipart
 * forms, listing with search, reading, patching, serving pictures whole or in ranges, reordering,
 * and per-channel settings. Each channel is a folder under the configured root holding its own
 * settings.json and an optional channel_image file. The root's settings.json keeps order and
 * visibility. Several tests read these files directly to check what was written, or that nothing
 * was.
 */
#include "api/video_fixture.hpp"
#include "files/json_file.hpp"
#include "i18n/translate.hpp"
#include "store/identifiers.hpp"
#include "support/response_bytes.hpp"
#include "support/route_fixture.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::testing;

namespace {

// The root is configured with blanks around it, so every test also checks that the base folder
// setting is trimmed. A single ElevenLabs key with id k1 exists for the settings checks.
struct ChannelRoutes : RouteTest {
    std::filesystem::path root = scratch / "channels";

    ChannelRoutes() : RouteTest("channel-routes")
    {
        std::filesystem::create_directory(root);
        Config config;
        config.base_folder = "  " + root.string() + " ";
        config.eleven_labs_keys = { { "k1", "Key", "sk" } };
        use_config(config);
    }

    // Posts a multipart creation form and expects 201; an optional picture part is always named
    // photo.jpg, whatever its content.
    Json create(std::string const& name, std::optional<std::string> picture = std::nullopt)
    {
        std::vector<FormPart> parts { { "name", name } };
        if (picture)
            parts.push_back({ "image", *picture, "photo.jpg" });
        auto const response = send_form("POST", "/channels", parts);
        EXPECT_EQ(response.status, 201) << response.body;
        return body_of(response);
    }
    // Names come back in list order, which follows the stored channel order.
    std::vector<std::string> listed_names(std::string const& uri = "/channels")
    {
        std::vector<std::string> names;
        for (auto const& channel : body_of(send("GET", uri)))
            names.push_back(channel["name"]);
        return names;
    }
};

}

TEST_F(ChannelRoutes, AnUnsetOrMissingRootAnswers503Storage)
{
    auto config = state.config->current();
    // A base folder made only of blanks counts as unset and gives the storageNotConfigured error
    // with code storage.
    config.base_folder = " ";
    ASSERT_TRUE(state.config->save(config));
    auto const unset = send("GET", "/channels");
    EXPECT_EQ(unset.status, 503);
    EXPECT_EQ(body_of(unset), Json({ { "error", translate("storageNotConfigured") }, { "code", "storage" } }));

    // A folder that does not exist gives 503 with code storage on every channel route, and the
    // message names the missing path.
    config.base_folder = (scratch / "gone").string();
    ASSERT_TRUE(state.config->save(config));
    for (auto const* uri : { "/channels", "/channels/abc", "/channels/abc/settings", "/channels/abc/image" }) {
        auto const missing = send("GET", uri);
        EXPECT_EQ(missing.status, 503) << uri;
        EXPECT_EQ(body_of(missing)["code"], "storage");
        EXPECT_NE(body_of(missing)["error"].get<std::string>().find("gone"), std::string::npos);
    }
}

TEST_F(ChannelRoutes, CreateListSearchAndRead)
{
    // Blanks around the name are trimmed, and the id is folder_id of the trimmed name.
    Json const created = create("  Мій Канал  ", png_bytes);
    std::string const id = folder_id("Мій Канал");
    std::vector<std::string> keys;
    // Keys are collected in stored order to pin down the exact field order of the answer.
    for (auto const& [key, value] : created.items())
        keys.push_back(key);
    EXPECT_EQ(
        keys, (std::vector<std::string> { "id", "name", "createdAt", "updatedAt", "order", "visible", "imageUrl" }));
    EXPECT_EQ(created["id"], id);
    EXPECT_EQ(created["name"], "Мій Канал");
    EXPECT_EQ(created["order"], 1);
    EXPECT_EQ(created["visible"], true);
    EXPECT_TRUE(created["imageUrl"].get<std::string>().starts_with("api://localhost/channels/" + id + "/image?v="));
    // The version part of the URL is never 0 for a fresh channel; 0 appears only when the stored
    // time cannot be read, as the last test shows.
    EXPECT_NE(created["imageUrl"].get<std::string>(), "api://localhost/channels/" + id + "/image?v=0");
    EXPECT_EQ(read_bytes(root / "Мій Канал" / "channel_image.png"), png_bytes); // type from content, not the file name
    create("news");

    EXPECT_EQ(listed_names(), (std::vector<std::string> { "Мій Канал", "news" }));
    // Doubled slashes are ignored, and a query of only blanks matches every channel.
    EXPECT_EQ(listed_names("//channels//?q=%20%20"), (std::vector<std::string> { "Мій Канал", "news" }));
    // "+" decodes to a blank, which is trimmed, and "КАН" matches "Мій Канал" regardless of case.
    EXPECT_EQ(listed_names("/channels?q=+КАН"), (std::vector<std::string> { "Мій Канал" }));
    EXPECT_EQ(listed_names("/channels?q=NEW"), (std::vector<std::string> { "news" }));
    EXPECT_TRUE(listed_names("/channels?q=zzz").empty());

    auto const read = send("GET", "/channels/" + id);
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(body_of(read), created);
    // ".." as an id does not leave the root; it answers channel not found.
    EXPECT_EQ(body_of(send("GET", "/channels/..")), error("notFound.channel"));
}

TEST_F(ChannelRoutes, CreationRefusesBadFormsAndTouchesNothing)
{
    create("news");
    std::string const html = "<!DOCTYPE html><html><body>not a picture</body></html>";
    // One byte over 2 MiB (2,097,152 + 1), still starting with the PNG signature, so only the size
    // is wrong.
    std::string const big_png = png_bytes + std::string(2097152 + 1 - png_bytes.size(), 'x');
    struct Case {
        std::string name;
        std::vector<FormPart> parts;
        uint16_t status;
        Json body;
    };
    // Each case must be refused with its own error and must not create a folder. "AUX.old" shows
    // that a reserved name with an extension is still refused, and "NEWS" shows that names collide
    // regardless of case.
    Case const cases[] = {
        { "no name", { { "name", "   " } }, 400, error("nameRequired", "name") },
        { "10,000 characters", { { "name", std::string(10000, 'n') } }, 400,
            Json { { "error", translate_with_args("nameTooLong", { { "max", 100 } }) }, { "field", "name" } } },
        { "html renamed .png", { { "name", "Pics" }, { "image", html, "a.png" } }, 400,
            error("imageFormats", "image") },
        { "2 MiB + 1 byte picture", { { "name", "Pics" }, { "image", big_png, "a.png" } }, 400,
            error("imageTooBig", "image") },
        { "path separators", { { "name", "../evil" } }, 400, error("invalidFolderName", "name") },
        { "reserved name", { { "name", "AUX.old" } }, 400, error("invalidFolderName", "name") },
        { "same name in another case", { { "name", "NEWS" } }, 400, error("channelExists", "name") },
    };
    for (auto const& c : cases) {
        auto const response = send_form("POST", "/channels", c.parts);
        EXPECT_EQ(response.status, c.status) << c.name;
        EXPECT_EQ(body_of(response), c.body) << c.name;
    }

    // 0x210001 bytes is one byte past 2 MiB plus 64 KiB; the whole body is refused with 413 and
    // reported as a too-big image.
    auto const too_long = send("POST", "/channels", std::string(0x210001, 'x'),
        { { "Content-Type", "multipart/form-data; boundary=" + form_boundary } });
    EXPECT_EQ(too_long.status, 413);
    EXPECT_EQ(body_of(too_long), error("imageTooBig", "image"));
    // A body that is neither a multipart nor a URL-encoded form is refused with 400.
    EXPECT_EQ(send("POST", "/channels", "name=x", { { "Content-Type", "text/plain" } }).status, 400);

    // Only the earlier "news" folder and the root settings.json are left, so no refused case
    // created anything.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 2); // "news" and settings.json
    // "../evil" did not create a folder beside the root.
    EXPECT_FALSE(std::filesystem::exists(scratch / "evil"));
}

TEST_F(ChannelRoutes, UpdateNameVisibilityAndPicture)
{
    std::string const id = create("Travel", png_bytes)["id"];
    std::string const uri = "/channels/" + id;

    // The empty name is refused, yet the visibility change in the same request has already been
    // saved, so a PATCH is not all-or-nothing.
    auto const refused = send_form("PATCH", uri, { { "visible", "0" }, { "name", "" } });
    EXPECT_EQ(body_of(refused), error("nameRequired", "name"));
    EXPECT_EQ(body_of(send("GET", uri))["visible"], false); // the visibility was written first

    // A visible value such as "yes" leaves visibility unchanged, and a new name changes only the
    // shown name, not the folder.
    auto const ignored = send_form("PATCH", uri, { { "visible", "yes" }, { "name", " Trips " } });
    EXPECT_EQ(ignored.status, 200);
    EXPECT_EQ(body_of(ignored)["name"], "Trips");
    EXPECT_EQ(body_of(ignored)["visible"], false);
    EXPECT_TRUE(std::filesystem::exists(root / "Travel")); // never renamed

    std::string const gif = "GIF89a" + std::string(40, 'g');
    // When a new picture comes together with removeImage=1, the new picture is kept, stored with
    // the extension of its content (gif), and the old png is gone.
    auto const replaced
        = send_form("PATCH", uri, { { "name", "Trips" }, { "image", gif, "x.png" }, { "removeImage", "1" } });
    EXPECT_EQ(read_bytes(root / "Travel" / "channel_image.gif"), gif);
    EXPECT_FALSE(std::filesystem::exists(root / "Travel" / "channel_image.png"));

    // removeImage without a new picture deletes the file and makes imageUrl null.
    auto const urlencoded = send("PATCH", uri, "name=Trips&removeImage=1&visible=1",
        { { "Content-Type", "application/x-www-form-urlencoded" } });
    EXPECT_EQ(urlencoded.status, 200);
    EXPECT_EQ(body_of(urlencoded)["imageUrl"], nullptr);
    EXPECT_EQ(body_of(urlencoded)["visible"], true);
    EXPECT_FALSE(std::filesystem::exists(root / "Travel" / "channel_image.gif"));
    // Patching an unknown channel answers 404.
    EXPECT_EQ(send_form("PATCH", "/channels/nothing", { { "name", "x" } }).status, 404);
}

TEST_F(ChannelRoutes, PictureWholeAndInRanges)
{
    Json const channel = create("Pics", png_bytes);
    std::string const uri = "/channels/" + channel["id"].get<std::string>() + "/image";
    // The ?v= query is ignored when the picture is served.
    auto const whole = send("GET", uri + "?v=1");
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(morvane::testing::response_bytes(whole), png_bytes);
    EXPECT_EQ(whole.header("Content-Type"), "image/png");
    EXPECT_EQ(whole.header("Access-Control-Allow-Origin"), "*");

    // Ranges are inclusive, so bytes=0-3 returns four bytes.
    auto const part = send("GET", uri, {}, { { "Range", "bytes=0-3" } });
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, png_bytes.substr(0, 4));
    EXPECT_EQ(part.header("Content-Range"), "bytes 0-3/" + std::to_string(png_bytes.size()));

    // A picture file removed outside the route gives notFound.image; a channel that never had one
    // answers 404.
    std::filesystem::remove(root / "Pics" / "channel_image.png");
    EXPECT_EQ(body_of(send("GET", uri)), error("notFound.image"));
    std::string const plain = create("Plain")["id"];
    EXPECT_EQ(send("GET", "/channels/" + plain + "/image").status, 404);
}

TEST_F(ChannelRoutes, OrderPutsTheNamedChannelsFirst)
{
    std::string const a = create("A")["id"], b = create("B")["id"], c = create("C")["id"];
    // Sends the ids as the body's "ids" array.
    auto put_order = [&](Json ids) { return send("PUT", "/channels/order", to_compact_json(Json { { "ids", ids } })); };

    // Named ids go first in the given order; the rest follow in their old relative order.
    EXPECT_EQ(put_order(Json::array({ c })).status, 204);
    EXPECT_EQ(listed_names(), (std::vector<std::string> { "C", "A", "B" }));

    // A snapshot of the root settings shows that the refused requests below write nothing.
    auto const before = read_bytes(root / "settings.json");
    // A repeated id is refused as not found, like an unknown one. A non-string id, or a body that
    // is not an object with ids, gives badRequest.
    EXPECT_EQ(body_of(put_order(Json::array({ a, a }))), error("notFound.channel"));
    EXPECT_EQ(body_of(put_order(Json::array({ b, "nothing" }))), error("notFound.channel"));
    EXPECT_EQ(body_of(put_order(Json::array({ b, 5 }))), error("badRequest"));
    EXPECT_EQ(body_of(send("PUT", "/channels/order", "[]")), error("badRequest"));
    EXPECT_EQ(body_of(send("PUT", "/channels/order", "{}")), error("badRequest"));
    EXPECT_EQ(read_bytes(root / "settings.json"), before);

    // Hand-written orders with a tie at 7 and a negative value.
    ASSERT_TRUE(write_json_file(root / "settings.json",
        Json::parse(
            R"({"channels":{"A":{"order":7,"visible":false},"B":{"order":7,"visible":true},"C":{"order":-2,"visible":true}}})")));
    // An empty list renumbers every channel from 1 by stored order: C (-2) first, then A and B,
    // whose tie comes out A first. Visibility is kept.
    EXPECT_EQ(put_order(Json::array()).status, 204);
    EXPECT_EQ(**read_json_object_file(root / "settings.json"),
        Json::parse(
            R"({"channels":{"C":{"order":1,"visible":true},"A":{"order":2,"visible":false},"B":{"order":3,"visible":true}}})"));
}

TEST_F(ChannelRoutes, SettingsStartEmptyAndMigrateTheOlderPrompt)
{
    std::string const id = create("Ch")["id"];
    // A new channel's settings view has null days, null elevenLabs and an empty prompt list.
    EXPECT_EQ(body_of(send("GET", "/channels/" + id + "/settings")),
        Json::parse(R"({"days":null,"elevenLabs":null,"scenesGenerationPrompts":[]})"));

    auto stored = **read_json_object_file(root / "Ch" / "settings.json");
    // An older single scenesGenerationPrompt string is shown as a one-item list with id default
    // and name Prompt 1, keeping its trailing blank.
    stored["scenesGenerationPrompt"] = "Old prompt ";
    stored["days"] = "7";
    ASSERT_TRUE(write_json_file(root / "Ch" / "settings.json", stored));
    Json const view = body_of(send("GET", "/channels/" + id + "/settings"));
    // days stored as the string "7" reads back as null, so only a number in the file counts.
    EXPECT_EQ(view["days"], nullptr);
    EXPECT_EQ(view["scenesGenerationPrompts"],
        Json::array({ Json { { "id", "default" }, { "name", "Prompt 1" }, { "prompt", "Old prompt " } } }));

    std::string const updated_at = stored["updatedAt"];
    // "+007" is saved as 7. The save drops the older single-prompt key, while updatedAt and name
    // stay as they were.
    auto const saved = send("PUT", "/channels/" + id + "/settings", R"({"days":"+007"})");
    EXPECT_EQ(saved.status, 200);
    EXPECT_EQ(body_of(saved), Json::parse(R"({"days":7,"elevenLabs":null,"scenesGenerationPrompts":[]})"));
    auto const after = **read_json_object_file(root / "Ch" / "settings.json");
    EXPECT_EQ(after["scenesGenerationPrompt"], nullptr);
    EXPECT_EQ(after["updatedAt"], updated_at);
    EXPECT_EQ(after["name"], "Ch");
}

TEST_F(ChannelRoutes, SettingsChecksRunBeforeAnyWrite)
{
    std::string const id = create("Ch")["id"];
    std::string const uri = "/channels/" + id + "/settings";
    Json const days_error { { "error", translate_with_args("publishDaysInvalid", { { "max", 365 } }) },
        { "field", "days" } };
    Json const voice_error = error("elevenLabs.badVoiceSettings", "elevenLabs");
    struct Case {
        std::string body;
        Json expected; // the error, or the stored value of the key named by `key`
        std::string key;
    };
    // Fifty named prompts plus one with a blank name and an empty prompt. The saved count of 50
    // shows that the empty entry is dropped rather than counted against the limit.
    std::string const fifty = [] {
        Json prompts = Json::array();
        for (int i = 0; i < 50; ++i)
            prompts.push_back(Json { { "name", "p" + std::to_string(i) }, { "prompt", "x" } });
        prompts.push_back(Json { { "name", " " }, { "prompt", "" } });
        return to_compact_json(prompts);
    }();
    // days accepts digits with blanks around them and whole numbers from 1 to 365, and "" clears
    // it to null. The ElevenLabs voiceId is trimmed, a null or missing stability becomes 0.5 and a
    // missing similarity 0.75, and unknown fields are dropped. For prompts, an empty entry is
    // dropped, CRLF becomes LF, a blank name becomes "Prompt N" by position among the kept
    // prompts, and a repeated id is replaced.
    Case const cases[] = {
        { R"({"days":" 12 "})", 12, "days" },
        { R"({"days":365})", 365, "days" },
        { R"({"days":""})", nullptr, "days" },
        { R"({"days":"-5"})", days_error, "" },
        { R"({"days":"+"})", days_error, "" },
        { R"({"days":"1.5"})", days_error, "" },
        { R"({"days":"0"})", days_error, "" },
        { R"({"days":366})", days_error, "" },
        { R"({"days":7.0})", days_error, "" },
        { R"({"days":"1234567890123456789012345"})", days_error, "" },
        { R"({"days":true})", days_error, "" },
        { R"({"elevenLabs":{"keyId":"k1","voiceId":" v ","stability":null,"similarity":1,"extra":1}})",
            Json::parse(
                R"({"keyId":"k1","voiceId":"v","voiceName":"","modelId":"","modelName":"","stability":0.5,"similarity":1})"),
            "elevenLabs" },
        { R"({"elevenLabs":{"keyId":""}})",
            Json::parse(
                R"({"keyId":"","voiceId":"","voiceName":"","modelId":"","modelName":"","stability":0.5,"similarity":0.75})"),
            "elevenLabs" },
        { R"({"elevenLabs":{"keyId":"removed"}})", error("elevenLabs.keyNotFound", "elevenLabs"), "" },
        { R"({"elevenLabs":{"stability":1.01}})", voice_error, "" },
        { R"({"elevenLabs":{"similarity":"0.5"}})", voice_error, "" },
        { R"({"elevenLabs":{"stability":-0.1}})", voice_error, "" },
        { R"({"scenesGenerationPrompts":"x"})", error("badRequest", "scenesGenerationPrompts"), "" },
        { R"({"scenesGenerationPrompts":)" + fifty + "}", 50, "count" },
        { R"({"scenesGenerationPrompts":[{"name":"a","prompt":"x","id":"same"},{"name":"","prompt":""},)"
          R"({"name":"","prompt":"a\r\nb","id":"same"}]})",
            Json::parse(R"([{"id":"same","name":"a","prompt":"x"},{"name":"Prompt 2","prompt":"a\nb"}])"), "prompts" },
        { R"({"scenesGenerationPrompts":[{"name":"Long","prompt":")" + std::string(20001, 'x') + R"("}]})",
            Json { { "error", translate_with_args("scenesPrompt.tooLong", { { "name", "Long" }, { "max", 20000 } }) },
                { "field", "scenesGenerationPrompts" } },
            "" },
        { "[]", error("badRequest"), "" },
    };
    for (auto const& c : cases) {
        // Each case starts from days 3, so a 3 still stored after a refusal proves nothing was
        // written.
        ASSERT_EQ(send("PUT", uri, R"({"days":3})").status, 200);
        auto const response = send("PUT", uri, c.body);
        Json const stored = **read_json_object_file(root / "Ch" / "settings.json");
        // An empty key marks a case that must fail with 400.
        if (c.key.empty()) {
            EXPECT_EQ(response.status, 400) << c.body.substr(0, 80);
            EXPECT_EQ(body_of(response), c.expected) << c.body.substr(0, 80);
            EXPECT_EQ(stored["days"], 3) << "nothing written for " << c.body.substr(0, 80);
            continue;
        }
        EXPECT_EQ(response.status, 200) << c.body.substr(0, 80);
        if (c.key == "count") {
            EXPECT_EQ(stored["scenesGenerationPrompts"].size(), 50u);
        } else if (c.key == "prompts") {
            auto prompts = stored["scenesGenerationPrompts"];
            ASSERT_EQ(prompts.size(), 2u);
            EXPECT_EQ(prompts[1]["id"].get<std::string>().size(), 36u); // a repeated id is replaced
            prompts[1].erase("id");
            EXPECT_EQ(prompts, c.expected);
        } else {
            EXPECT_EQ(stored[c.key], c.expected) << c.body;
        }
    }
    // The extra entry makes 51 non-empty prompts, one over the limit of 50.
    std::string fifty_one = fifty;
    fifty_one.insert(1, R"({"name":"extra","prompt":"y"},)");
    EXPECT_EQ(body_of(send("PUT", uri, R"({"scenesGenerationPrompts":)" + fifty_one + "}")),
        Json({ { "error", translate_with_args("scenesPrompt.tooMany", { { "max", 50 } }) },
            { "field", "scenesGenerationPrompts" } }));
    // Settings of an unknown channel answer 404.
    EXPECT_EQ(send("PUT", "/channels/none/settings", "{}").status, 404);
}

TEST_F(ChannelRoutes, PictureVersionIsZeroWhenTheTimeDoesNotRead)
{
    std::string const id = create("Pics", png_bytes)["id"];
    auto stored = **read_json_object_file(root / "Pics" / "settings.json");
    // "yesterday" cannot be read as a time, so the picture version falls back to 0.
    stored["updatedAt"] = "yesterday";
    ASSERT_TRUE(write_json_file(root / "Pics" / "settings.json", stored));
    EXPECT_EQ(body_of(send("GET", "/channels/" + id))["imageUrl"], "api://localhost/channels/" + id + "/image?v=0");
}
