/*
 * Drives the routes under one channel's videos through the router on a scratch channels folder. It
 * covers the checks made before any video is looked up, not-found answers for an unknown video,
 * creating and editing videos by form, body size limits, audio uploads and listings, the sources
 * of a joined audio, the editor project and videos list, copying an image out, and the
 * transcription and voice-over routes. Setup files are often written straight into the video
 * folder 1. Trip, and results are checked both in responses and on disk. Videos and media are
 * addressed by ids from folder_id and media_id.
 */
#include "api/video_fixture.hpp"
#include "files/json_file.hpp"
#include "store/video_media.hpp"
#include "support/response_bytes.hpp"

using namespace morvane;
using namespace morvane::testing;
namespace fs = std::filesystem;

namespace {

TEST_F(VideoRoutes, ChecksBeforeAnyRowComeInOrder)
{
    // An unknown channel is reported ahead of the unmatched path beneath it.
    EXPECT_EQ(body_of(send("GET", "/channels/unknown/videos/x/nothing")), error("notFound.channel"));
    // With a known channel, a wrong method, a wrong letter case (Audio) or extra segments give
    // notFound.route even though video v does not exist, so routes are matched before the video is
    // looked up.
    for (auto const& [method, uri] : std::vector<std::pair<std::string, std::string>> {
             { "HEAD", videos_uri() },
             { "PATCH", videos_uri() },
             { "GET", videos_uri("v/Audio") },
             { "GET", videos_uri("v/audio/x/file/more") },
         }) {
        auto const response = send(method, uri);
        EXPECT_EQ(response.status, 404) << method << " " << uri;
        EXPECT_EQ(body_of(response), error("notFound.route")) << method << " " << uri;
    }

    // A blank base folder answers 503 with storageNotConfigured, even for a path that no route
    // matches.
    auto config = state.config->current();
    config.base_folder = "   ";
    state.config->save(config).value();
    auto const unconfigured = send("GET", videos_uri("v/nothing"));
    EXPECT_EQ(unconfigured.status, 503);
    EXPECT_EQ(body_of(unconfigured)["error"], translate("storageNotConfigured"));
    // A base folder that does not exist also answers 503.
    config.base_folder = (scratch / "missing").string();
    state.config->save(config).value();
    EXPECT_EQ(send("GET", videos_uri()).status, 503);
}

TEST_F(VideoRoutes, UnknownVideosAreNotFoundOnEveryVideoRow)
{
    // Every row under an unknown video, both reads and upload opens, answers notFound.video.
    for (auto const& [method, rest] : std::vector<std::pair<std::string, std::string>> {
             { "GET", "nope" },
             { "GET", "nope/audio" },
             { "GET", "nope/thumbnail" },
             { "GET", "nope/editor/project" },
             { "GET", "nope/editor/videos" },
             { "POST", "nope/editor/render" },
             { "POST", "nope/audio/merged" },
         }) {
        auto const response = send(method, videos_uri(rest));
        EXPECT_EQ(body_of(response), error("notFound.video")) << method << " " << rest;
    }
}

TEST_F(VideoRoutes, CreateGetListAndUpdateAVideo)
{
    // The title is trimmed, the script's CRLF becomes LF in the response while text.txt keeps the
    // bytes as sent, and PNG bytes named .jpg are taken as a thumbnail.
    auto const created = create_video(" Trip ", { { "script", "one\r\ntwo" }, { "thumbnail", png_bytes, "p.jpg" } });
    std::string const id = created["id"];
    std::vector<std::string> keys;
    for (auto const& [key, value] : created.items())
        keys.push_back(key);
    // The response keys come in this fixed order.
    EXPECT_EQ(keys,
        (std::vector<std::string> { "id", "channelId", "title", "script", "transcript", "generationResult", "createdAt",
            "updatedAt", "uploaded", "uploadedAt", "thumbnailUrl" }));
    EXPECT_EQ(created["title"], "Trip");
    EXPECT_EQ(created["script"], "one\ntwo");
    EXPECT_TRUE(created["uploadedAt"].is_null());
    EXPECT_TRUE(created["thumbnailUrl"].get<std::string>().starts_with(
        "api://localhost/channels/" + channel + "/videos/" + id + "/thumbnail?v="));
    EXPECT_EQ(read_bytes(channel_folder / "1. Trip/text.txt"), "one\r\ntwo");

    // A Range header gives 206 and only the first 8 bytes.
    auto const range = send("GET", videos_uri(id + "/thumbnail"), {}, { { "Range", "bytes=0-7" } });
    EXPECT_EQ(range.status, 206);
    EXPECT_EQ(range.body, png_bytes.substr(0, 8));

    // Setting uploaded fills uploadedAt, and removeThumbnail deletes the file, so the thumbnail
    // route turns 404.
    auto const updated = send_form("PATCH", videos_uri(id),
        { { "title", "Holiday" }, { "uploaded", "1" }, { "removeThumbnail", "1" }, { "transcript", "t" } });
    ASSERT_EQ(updated.status, 200) << updated.body;
    EXPECT_EQ(body_of(updated)["title"], "Holiday");
    EXPECT_EQ(body_of(updated)["uploaded"], true);
    EXPECT_TRUE(body_of(updated)["uploadedAt"].is_string());
    EXPECT_TRUE(body_of(updated)["thumbnailUrl"].is_null());
    EXPECT_FALSE(fs::exists(channel_folder / "1. Trip/thumbnail.png"));
    EXPECT_EQ(send("GET", videos_uri(id + "/thumbnail")).status, 404);

    // The list entry must equal the single-video GET exactly.
    auto const listed = body_of(send("GET", videos_uri()));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], body_of(send("GET", videos_uri(id))));
}

TEST_F(VideoRoutes, BadFormsAreRefusedAndNothingStoredIsLost)
{
    auto const id = create_video("Trip", { { "thumbnail", png_bytes, "a.png" } })["id"].get<std::string>();
    auto const before = read_bytes(channel_folder / "1. Trip/settings.json");
    struct Case {
        std::vector<FormPart> parts;
        Json expected;
    };
    // Refused forms: bytes that are not an image, a blank title, a 101-character title against the
    // 100 maximum, and scenes that are not JSON; where an error belongs to a field, it names that
    // field.
    for (auto const& [parts, expected] : std::vector<Case> {
             { { { "title", "x" }, { "thumbnail", "not a picture", "a.png" } }, error("imageFormats", "thumbnail") },
             { { { "title", "   " } }, error("nameRequired", "title") },
             { { { "title", std::string(101, 'a') } },
                 Json { { "error", translate_with_args("nameTooLong", { { "max", "100" } }) }, { "field", "title" } } },
             { { { "title", "x" }, { "scenes", "not json" } }, error("scenesInvalid") },
         }) {
        auto const response = send_form("PATCH", videos_uri(id), parts);
        EXPECT_EQ(response.status, 400);
        EXPECT_EQ(body_of(response), expected);
    }
    // The settings file is byte for byte as before and the thumbnail is still served, so no
    // refused form wrote anything.
    EXPECT_EQ(read_bytes(channel_folder / "1. Trip/settings.json"), before);
    EXPECT_EQ(send("GET", videos_uri(id + "/thumbnail")).status, 200);
}

TEST_F(VideoRoutes, FormBodiesAreCheckedAgainstTheirLimits)
{
    auto const id = create_video("Trip")["id"].get<std::string>();
    struct Case {
        std::string method;
        std::string uri;
        std::size_t limit;
        Json expected;
    };
    // Each route has its own body limit. One byte over is 413 with that route's error; exactly the
    // limit passes the size check, and the following check only asserts not 413 because other
    // checks may still refuse the spaces.
    for (auto const& [method, uri, limit, expected] : std::vector<Case> {
             { "POST", videos_uri(), 3145728, error("imageTooBig", "thumbnail") },
             { "PATCH", videos_uri(id), 8194304, error("imageTooBig", "thumbnail") },
             { "PUT", videos_uri(id + "/editor/project"), 2097152, error("projectTooBig") },
             { "POST", videos_uri(id + "/audio"), 52494336, error("audioTooBig", "audio") },
         }) {
        auto const over = send(method, uri, std::string(limit + 1, ' '));
        EXPECT_EQ(over.status, 413) << uri;
        EXPECT_EQ(body_of(over), expected) << uri;
        EXPECT_NE(send(method, uri, std::string(limit, ' ')).status, 413) << uri;
    }
}

TEST_F(VideoRoutes, AudioUploadsKeepOrFixTheirExtension)
{
    auto const id = create_video("Trip")["id"].get<std::string>();
    // An Ogg page with an Opus head, and FLAC bytes, as content for the cases below.
    auto const ogg = std::string("OggS") + std::string(24, '\0') + "OpusHead" + std::string(8, '\0');
    auto const flac = std::string("fLaC") + std::string(40, '\0');
    struct Case {
        std::string name;
        std::string bytes;
        std::string stored;
    };
    // The stored extension follows the content: .OPUS becomes .opus, WAV bytes named .mp3 become
    // .wav, a name without one gets .mp3, and .flac stays.
    for (auto const& [name, bytes, stored] : std::vector<Case> {
             { "Track.OPUS", ogg, "Track.opus" },
             { "voice.mp3", wav_bytes(), "voice.wav" },
             { "take", mp3_bytes, "take.mp3" },
             { "a.flac", flac, "a.flac" },
         }) {
        auto const response = send_form("POST", videos_uri(id + "/audio"), { { "file", bytes, name } });
        ASSERT_EQ(response.status, 201) << response.body;
        EXPECT_TRUE(fs::exists(channel_folder / "1. Trip" / stored)) << stored;
        EXPECT_EQ(body_of(response)["source"], "original");
        EXPECT_TRUE(body_of(response)["mergedFrom"].is_null());
    }
    // An empty file is audioRequired; bytes of no known format are audioUnsupported with the file
    // name in the message.
    EXPECT_EQ(body_of(send_form("POST", videos_uri(id + "/audio"), { { "file", "", "a.mp3" } })),
        error("audioRequired", "audio"));
    EXPECT_EQ(body_of(send_form("POST", videos_uri(id + "/audio"), { { "file", "text", "a.mp3" } })),
        (Json { { "error", translate_with_args("audioUnsupported", { { "name", "a.mp3" } }) }, { "field", "audio" } }));

    auto const listed = body_of(send("GET", videos_uri(id + "/audio")));
    std::vector<std::string> names;
    for (auto const& audio : listed)
        names.push_back(audio["name"]);
    // The list is sorted by name without extension and ignores letter case, since Track comes
    // after take.
    EXPECT_EQ(names, (std::vector<std::string> { "a", "take", "Track", "voice" }));
    auto const file = send("GET", listed[1]["url"].get<std::string>().substr(std::string("api://localhost").size()));
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(response_bytes(file), mp3_bytes);

    // Deleting by id removes the file.
    EXPECT_EQ(send("DELETE", videos_uri(id + "/audio/" + listed[1]["id"].get<std::string>())).status, 204);
    EXPECT_FALSE(fs::exists(channel_folder / "1. Trip/take.mp3"));
    // An id made from a path that climbs out of the folder is not found and deletes nothing.
    EXPECT_EQ(
        body_of(send("DELETE", videos_uri(id + "/audio/" + media_id("../settings.json")))), error("notFound.audio"));
}

TEST_F(VideoRoutes, TheJoinedAudioShowsItsSources)
{
    auto const id = create_video("Trip")["id"].get<std::string>();
    auto const folder = channel_folder / "1. Trip";
    // Files written directly: an MP3, an existing joined WAV, a file named only .part, and the
    // part file that becomes the join.
    write_bytes(folder / "Аудіо.mp3", mp3_bytes);
    write_bytes(folder / "obʼєднане.wav", wav_bytes());
    write_bytes(folder / ".part", wav_bytes());
    auto const part = folder / ".merged-audio-x.part";
    write_bytes(part, wav_bytes());
    // One source exists in the folder and one does not; both appear in mergedFrom without
    // extension, so the names are stored as given.
    std::vector<std::string> sources { "Аудіо.mp3", "Озвучка ElevenLabs.wav" };
    store_merged_audio(root, channel, id, part, sources).value();
    // Only the joined entry is merged and lists its sources; every other entry is original.
    for (auto const& audio : body_of(send("GET", videos_uri(id + "/audio")))) {
        if (audio["name"] == "Обʼєднане аудіо") {
            EXPECT_EQ(audio["source"], "merged");
            EXPECT_EQ(audio["mergedFrom"], Json::array({ "Аудіо", "Озвучка ElevenLabs" }));
        } else {
            EXPECT_EQ(audio["source"], "original") << audio;
        }
        EXPECT_TRUE(audio["duration"].is_null());
    }
}

TEST_F(VideoRoutes, EditorProjectKeepsOnlyVersionOne)
{
    auto const id = create_video("Trip")["id"].get<std::string>();
    auto const uri = videos_uri(id + "/editor/project");
    EXPECT_EQ(send("GET", uri).body, R"({"project":null})");
    // Refused: version as the float 1.0 or as a string, clips missing or an object, version 2, a
    // top-level array, and text that is not JSON.
    for (auto const* body : { R"({"version":1.0,"clips":[]})", R"({"version":"1","clips":[]})", R"({"version":1})",
             R"({"version":1,"clips":{}})", R"({"version":2,"clips":[]})", "[1]", "not json" }) {
        auto const response = send("PUT", uri, body);
        EXPECT_EQ(response.status, 400) << body;
        EXPECT_EQ(body_of(response), error("projectInvalid")) << body;
    }
    // After the refusals there is still no stored project.
    EXPECT_EQ(send("GET", uri).body, R"({"project":null})");
    // An unknown key such as zoom is kept and returned as stored.
    EXPECT_EQ(send("PUT", uri, R"({"version":1,"clips":[],"zoom":2})").status, 204);
    EXPECT_EQ(send("GET", uri).body, R"({"project":{"version":1,"clips":[],"zoom":2}})");
}

TEST_F(VideoRoutes, EditorVideosListRendersThenClips)
{
    auto const id = create_video("Trip")["id"].get<std::string>();
    auto const folder = channel_folder / "1. Trip";
    // Renders sort by natural order, so a9 comes before a10, then b.
    for (auto const* name : { "b.mp4", "a10.mp4", "a9.mp4" })
        write_bytes(folder / name, "mp4");
    // Clips in the video subfolder follow the renders; their names carry the folder, their ids a
    // scene- prefix, and their files are served by the /videos/ route.
    fs::create_directories(folder / "video");
    write_bytes(folder / "video/12-30.mp4", "clip");
    auto const listed = body_of(send("GET", videos_uri(id + "/editor/videos")));
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0]["name"], "a9");
    EXPECT_EQ(listed[1]["name"], "a10");
    EXPECT_EQ(listed[2]["name"], "b");
    // Renders carry no videoId key.
    EXPECT_FALSE(listed[0].contains("videoId"));
    EXPECT_EQ(listed[3]["name"], "video/12-30");
    EXPECT_EQ(listed[3]["id"], "scene-" + media_id("12-30.mp4"));
    EXPECT_TRUE(
        listed[3]["url"].get<std::string>().find("/videos/" + media_id("12-30.mp4") + "/file?v=") != std::string::npos);
    EXPECT_EQ(response_bytes(send("GET", videos_uri(id + "/editor/videos/" + media_id("b.mp4") + "/file"))), "mp4");
    EXPECT_EQ(response_bytes(send("GET", videos_uri(id + "/videos/" + media_id("12-30.mp4") + "/file"))), "clip");
}

TEST_F(VideoRoutes, ImageCopyGoesOnlyToAnAbsolutePathAndNeverOverItsSource)
{
    auto const id = create_video("Trip")["id"].get<std::string>();
    auto const images = channel_folder / "1. Trip/images";
    fs::create_directories(images);
    write_bytes(images / "3.png", png_bytes);
    auto const uri = videos_uri(id + "/images/" + media_id("3.png") + "/save");
    auto const target = scratch / "saved.png";
    write_bytes(target, "old");

    // Refused: a relative path, a number, a missing path, a path with a NUL byte inside, and the
    // image's own path.
    for (auto const& body : { Json { { "path", "saved.png" } }, Json { { "path", 5 } }, Json::object(),
             Json { { "path", target.string() + std::string(1, '\0') + "x" } },
             Json { { "path", (images / "3.png").string() } } }) {
        auto const response = send("POST", uri, to_compact_json(body));
        EXPECT_EQ(response.status, 400) << body;
        EXPECT_EQ(body_of(response), error("badRequest")) << body;
    }
    // The refusals left both the source image and the target file unchanged.
    EXPECT_EQ(read_bytes(images / "3.png"), png_bytes);
    EXPECT_EQ(read_bytes(target), "old");

    // An absolute target that already exists is overwritten with the image's bytes.
    EXPECT_EQ(send("POST", uri, to_compact_json(Json { { "path", target.string() } })).status, 204);
    EXPECT_EQ(read_bytes(target), png_bytes);
    // An image id with no file behind it is notFound.image.
    EXPECT_EQ(body_of(send("POST", videos_uri(id + "/images/" + media_id("4.png") + "/save"),
                  to_compact_json(Json { { "path", target.string() } }))),
        error("notFound.image"));
}

TEST_F(VideoRoutes, TranscriptionJobOfAVideoWithoutOne)
{
    // Unlike the rows checked for unknown videos above, the job poll answers null for a video that
    // does not exist, and cancel answers 204.
    auto const response = send("GET", videos_uri("any/audio/transcribe"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "null");
    EXPECT_EQ(send("DELETE", videos_uri("any/audio/transcribe")).status, 204);
}

TEST_F(VideoRoutes, VoiceOverNeedsTheChannelsVoiceBeforeAnyRequest)
{
    auto const id = create_video("Trip")["id"].get<std::string>();
    auto const body = to_compact_json(Json { { "script", "Hello" } });
    // Without voice settings on the channel the request is refused with elevenLabs.notConfigured;
    // for an unknown video the video check comes first.
    EXPECT_EQ(body_of(send("POST", videos_uri(id + "/audio/voiceover"), body)), error("elevenLabs.notConfigured"));
    EXPECT_EQ(body_of(send("POST", videos_uri("nope/audio/voiceover"), body)), error("notFound.video"));
}

}
