/*
 * Drives the chunked upload routes for renders, merged audio and transcription WAVs through the
 * router. Opening gives a 32-character hex id and an empty hidden .part file, PUT writes a chunk
 * at a byte position, finish stores the bytes or refuses them, and DELETE cancels. The tests reach
 * into state.uploads under its lock to look up or age registry entries, and they hold an upload's
 * own lock to stand for a chunk write in progress. FileSizeLimit lowers the process file size
 * limit to act as a full disk. Cases cover position parsing, size limits, idle sweeping and closes
 * that wait for a write.
 */
#include "api/uploads.hpp"
#include "api/video_fixture.hpp"
#include "store/video_media.hpp"

#include <csignal>
#include <functional>
#include <future>
#include <sys/resource.h>
#include <thread>

using namespace morvane;
using namespace morvane::testing;
namespace fs = std::filesystem;

namespace {

// Fixture on one video titled Intro whose title is then changed to one with a colon; its helpers
// open uploads, send chunks, look up registry entries and count .part files in the video folder.
struct Uploads : OneVideoRoutes {
    Uploads() : OneVideoRoutes("Intro")
    {
        // Renders are named after the title, which may hold what a file name cannot.
        EXPECT_EQ(send_form("PATCH", videos_uri(video), { { "title", "Intro: part 1" } }).status, 200);
    }

    // Expects 201 from the open and returns the id taken from the response body.
    std::string open(std::string const& kind_route)
    {
        auto const response = send("POST", videos_uri(video + "/" + kind_route));
        EXPECT_EQ(response.status, 201) << response.body;
        return body_of(response)["id"];
    }
    // The position is put into the query string as given, so tests can send malformed or
    // percent-encoded values.
    HttpResponse chunk(
        std::string const& kind_route, std::string const& id, std::string const& position, std::string body)
    {
        return send("PUT", videos_uri(video + "/" + kind_route + "/" + id + "?position=" + position), std::move(body));
    }
    // Takes the registry lock so the lookup does not race server threads; returns nullptr once the
    // upload has left the registry, which a later test polls for.
    std::shared_ptr<PendingUpload> registered(std::string const& id)
    {
        std::lock_guard guard(state.uploads->lock);
        auto const entry = state.uploads->uploads.find(id);
        return entry == state.uploads->uploads.end() ? nullptr : entry->second;
    }
    // Counts only files in the video folder itself, each .part match adding one.
    std::size_t part_files()
    {
        std::size_t count = 0;
        for (auto const& entry : fs::directory_iterator(folder))
            count += entry.path().extension() == ".part";
        return count;
    }
};

TEST_F(Uploads, OpeningGivesAnIdentifierAndAnEmptyPartFile)
{
    // Each route maps to its own part-file prefix: render, merged-audio or transcribe-audio,
    // followed by the id.
    for (auto const& [route, kind] : std::vector<std::pair<std::string, std::string>> { { "editor/render", "render" },
             { "audio/merged", "merged-audio" }, { "audio/transcribe/wav", "transcribe-audio" } }) {
        auto const id = open(route);
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
        auto const part = folder / ("." + kind + "-" + id + ".part");
        ASSERT_TRUE(fs::exists(part));
        EXPECT_EQ(fs::file_size(part), 0u);
    }
    // An open upload adds nothing to the render or audio listings until it is finished.
    EXPECT_TRUE(body_of(send("GET", videos_uri(video + "/editor/videos"))).empty());
    EXPECT_TRUE(body_of(send("GET", videos_uri(video + "/audio"))).empty());
}

TEST_F(Uploads, PositionsAreUnsignedDecimalsThatFitAFileOffset)
{
    auto const id = open("editor/render");
    // Refused: empty, a lone plus, a signed zero, an embedded space once %20 is decoded, letters,
    // 18446744073709551616 which needs more than 64 bits, and two values above the largest signed
    // 64-bit offset.
    for (auto const* bad :
        { "", "+", "-0", "1%202", "x", "18446744073709551616", "9223372036854775808", "18446744073709551615" }) {
        auto const response = chunk("editor/render", id, bad, "x");
        EXPECT_EQ(response.status, 400) << bad;
        EXPECT_EQ(body_of(response), error("badPosition")) << bad;
    }
    // Leaving out the position parameter is refused the same way.
    EXPECT_EQ(body_of(send("PUT", videos_uri(video + "/editor/render/" + id), "x")), error("badPosition"));
    // One byte at position max_upload_bytes would end past the limit, so it is 413; an empty body
    // at max_upload_bytes - 1 ends inside it, answers 204 and leaves the file at 0 bytes.
    auto const far = chunk("editor/render", id, std::to_string(max_upload_bytes), "x");
    EXPECT_EQ(far.status, 413);
    EXPECT_EQ(body_of(far), error("chunkTooBig"));
    EXPECT_EQ(chunk("editor/render", id, std::to_string(max_upload_bytes - 1), "").status, 204);
    EXPECT_EQ(fs::file_size(folder / (".render-" + id + ".part")), 0u);

    // %2B16 decodes to +16 and is accepted; the chunk lands at offset 16 and the 16 bytes before
    // it read back as zeros.
    EXPECT_EQ(chunk("editor/render", id, "%2B16", "late").status, 204);
    EXPECT_EQ(read_bytes(folder / (".render-" + id + ".part")), std::string(16, '\0') + "late");
}

TEST_F(Uploads, ChunksLandAtTheirOffsetsInAnyOrder)
{
    // With a first chunk of 16777216 bytes, the tail sent at that position follows it directly;
    // sending the tail first leaves a gap that the later chunk fills, and both files come out
    // identical.
    std::string const first(16777216, 'a');
    auto const forward = open("editor/render");
    auto const backward = open("editor/render");
    EXPECT_EQ(chunk("editor/render", forward, "0", first).status, 204);
    EXPECT_EQ(chunk("editor/render", forward, "16777216", "tail").status, 204);
    EXPECT_EQ(chunk("editor/render", backward, "16777216", "tail").status, 204);
    EXPECT_EQ(chunk("editor/render", backward, "0", first).status, 204);
    EXPECT_EQ(
        read_bytes(folder / (".render-" + forward + ".part")), read_bytes(folder / (".render-" + backward + ".part")));
}

TEST_F(Uploads, ChunkSizeIsCheckedFirst)
{
    auto const id = open("audio/merged");
    // A chunk of exactly max_chunk_bytes is taken; one byte more is 413 even for an unknown id, so
    // the size is checked before the id is looked up.
    EXPECT_EQ(chunk("audio/merged", id, "0", std::string(max_chunk_bytes, 'x')).status, 204);
    for (auto const& target : { id, std::string("unknown") }) {
        auto const response = chunk("audio/merged", target, "0", std::string(max_chunk_bytes + 1, 'x'));
        EXPECT_EQ(response.status, 413);
        EXPECT_EQ(body_of(response), error("chunkTooBig"));
    }
}

TEST_F(Uploads, AnUploadAnswersOnlyItsOwnKindAndVideo)
{
    auto const other = create_video("Other")["id"].get<std::string>();
    auto const id = open("editor/render");
    EXPECT_EQ(chunk("editor/render", id, "0", "mine").status, 204);
    // Ids are looked up by kind and video: the same id under merged audio or under another video
    // is not found.
    EXPECT_EQ(body_of(chunk("audio/merged", id, "0", "x")), error("notFound.mergedUpload"));
    EXPECT_EQ(body_of(send("PUT", videos_uri(other + "/editor/render/" + id + "?position=0"), "x")),
        error("notFound.render"));
    // DELETE on the wrong kind or video still answers 204 and leaves the render's part file with
    // its bytes.
    EXPECT_EQ(send("DELETE", videos_uri(other + "/editor/render/" + id)).status, 204);
    EXPECT_EQ(send("DELETE", videos_uri(video + "/audio/merged/" + id)).status, 204);
    EXPECT_EQ(read_bytes(folder / (".render-" + id + ".part")), "mine");
}

TEST_F(Uploads, RenderFinishStoresUnderTheTitleOnce)
{
    auto const id = open("editor/render");
    chunk("editor/render", id, "0", "movie");
    auto const finished = send("POST", videos_uri(video + "/editor/render/" + id + "/finish"));
    ASSERT_EQ(finished.status, 201) << finished.body;
    auto const render = body_of(finished);
    // The colon is dropped from the title to make the stored name.
    EXPECT_EQ(render["name"], "Intro part 1");
    EXPECT_EQ(render["type"], "video/mp4");
    EXPECT_EQ(render["size"], 5);
    EXPECT_EQ(read_bytes(folder / "Intro part 1.mp4"), "movie");
    EXPECT_EQ(part_files(), 0u);

    // Finish removed the upload from the registry, so a second finish or a chunk is not found,
    // DELETE still answers 204, and the stored render keeps its bytes.
    EXPECT_EQ(body_of(send("POST", videos_uri(video + "/editor/render/" + id + "/finish"))), error("notFound.render"));
    EXPECT_EQ(body_of(chunk("editor/render", id, "0", "again")), error("notFound.render"));
    EXPECT_EQ(send("DELETE", videos_uri(video + "/editor/render/" + id)).status, 204);
    EXPECT_EQ(read_bytes(folder / "Intro part 1.mp4"), "movie");

    auto const second = open("editor/render");
    chunk("editor/render", second, "0", "sequel");
    send("POST", videos_uri(video + "/editor/render/" + second + "/finish"));
    // A second render of the same title gets a numbered suffix instead of overwriting the first.
    EXPECT_TRUE(fs::exists(folder / "Intro part 1 (2).mp4"));
}

TEST_F(Uploads, MergedFinishResolvesItsSourcesFirst)
{
    // Uploading a.mp3 gives a real audio id to use as a merge source.
    auto const audio = body_of(send_form("POST", videos_uri(video + "/audio"), { { "file", mp3_bytes, "a.mp3" } }));
    std::string const audio_id = audio["id"];

    auto const bad_sources = open("audio/merged");
    chunk("audio/merged", bad_sources, "0", wav_bytes());
    // The number 7 and the unknown id x: the unknown id is notFound.audio, and the refused upload
    // is dropped together with its part file.
    auto const refused = send("POST", videos_uri(video + "/audio/merged/" + bad_sources + "/finish"),
        to_compact_json(Json { { "sources", Json::array({ 7, "x" }) } }));
    EXPECT_EQ(body_of(refused), error("notFound.audio"));
    EXPECT_EQ(part_files(), 0u);
    // The dropped upload is gone, so the retry is notFound.mergedUpload rather than another
    // sources error.
    EXPECT_EQ(body_of(send("POST", videos_uri(video + "/audio/merged/" + bad_sources + "/finish"),
                  to_compact_json(Json { { "sources", Json::array({ "x" }) } }))),
        error("notFound.mergedUpload"));

    auto const not_wav = open("audio/merged");
    chunk("audio/merged", not_wav, "0", mp3_bytes);
    // Bytes that are not WAV are refused with mergedNotWav, and the part file is removed here too.
    EXPECT_EQ(body_of(send("POST", videos_uri(video + "/audio/merged/" + not_wav + "/finish"))), error("mergedNotWav"));
    EXPECT_EQ(part_files(), 0u);

    auto const good = open("audio/merged");
    chunk("audio/merged", good, "0", wav_bytes());
    // The number 7 is passed over while the known id resolves, so mergedFrom holds only the name
    // a.
    auto const joined = send("POST", videos_uri(video + "/audio/merged/" + good + "/finish"),
        to_compact_json(Json { { "sources", Json::array({ 7, audio_id }) } }));
    ASSERT_EQ(joined.status, 201) << joined.body;
    EXPECT_EQ(body_of(joined)["source"], "merged");
    EXPECT_EQ(body_of(joined)["mergedFrom"], Json::array({ "a" }));
    EXPECT_EQ(read_bytes(folder / merged_audio_name), wav_bytes());

    // Finishing without a body stores the join with an empty mergedFrom.
    auto const bodyless = open("audio/merged");
    chunk("audio/merged", bodyless, "0", wav_bytes());
    EXPECT_EQ(body_of(send("POST", videos_uri(video + "/audio/merged/" + bodyless + "/finish")))["mergedFrom"],
        Json::array());
}

TEST_F(Uploads, IdleUploadsAndStalePartFilesGoWhenTheNextUploadOpens)
{
    auto const idle = open("editor/render");
    auto const recent = open("audio/merged");
    {
        std::lock_guard guard(state.uploads->lock);
        auto& idle_upload = *state.uploads->uploads.at(idle);
        auto& recent_upload = *state.uploads->uploads.at(recent);
        // idle is backdated one second past upload_idle_limit; recent is backdated to five seconds
        // short of it.
        idle_upload.last_activity = idle_upload.last_activity.load() - upload_idle_limit - std::chrono::seconds(1);
        recent_upload.last_activity = recent_upload.last_activity.load() - upload_idle_limit + std::chrono::seconds(5);
    }
    // Part files missing from the registry: leftover and job_audio are set one hour old below,
    // while fresh keeps its current time.
    auto const leftover = folder / (".render-" + std::string(32, 'a') + ".part");
    auto const fresh = folder / (".render-" + std::string(32, 'b') + ".part");
    write_bytes(leftover, "old");
    write_bytes(fresh, "new");
    auto const job_audio = folder / (".transcribe-audio-" + std::string(32, 'c') + ".part");
    write_bytes(job_audio, "a running job reads it");
    for (auto const& old : { leftover, job_audio })
        fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(1));

    // Opening another upload runs the sweep: the idle upload goes with its part file while recent
    // still takes chunks, the old unregistered render file goes, the fresh one stays, and the old
    // transcribe-audio file stays.
    open("editor/render");
    EXPECT_FALSE(fs::exists(folder / (".render-" + idle + ".part")));
    EXPECT_EQ(body_of(chunk("editor/render", idle, "0", "x")), error("notFound.render"));
    EXPECT_EQ(chunk("audio/merged", recent, "0", "x").status, 204);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(job_audio));
}

TEST_F(Uploads, CancelDiscardsThePartFile)
{
    auto const id = open("audio/transcribe/wav");
    EXPECT_EQ(chunk("audio/transcribe/wav", id, "0", "data").status, 204);
    // Cancel removes both the part file and the registry entry, so the next chunk to that id is
    // not found.
    EXPECT_EQ(send("DELETE", videos_uri(video + "/audio/transcribe/wav/" + id)).status, 204);
    EXPECT_EQ(part_files(), 0u);
    EXPECT_EQ(body_of(chunk("audio/transcribe/wav", id, "0", "x")), error("notFound.mergedUpload"));
}

// A full disk, as the part file sees it: while this lives, no file of the process grows past
// `bytes` (writes beyond fail with EFBIG, the one that crosses the limit is cut short).
class FileSizeLimit {
public:
    // Saves the current limit and SIGXFSZ handler, then ignores SIGXFSZ so that a write past the
    // limit fails with an error instead of ending the process, and lowers only the soft limit.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit const limit { bytes, m_before.rlim_max };
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    // Puts back the saved limit and handler for the tests that follow.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    // The process file size limit as it was before this object lowered it.
    rlimit m_before {};
    // The SIGXFSZ handler that was in place before it was set to be ignored.
    void (*m_signal)(int) {};
};

TEST_F(Uploads, AFinishOfAnUploadThatLostBytesOrGotNoneIsRefusedAndLeavesNothing)
{
    auto const script = to_compact_json(Json { { "script", "One sentence." } });
    struct Kind {
        std::string route;
        std::string finish_body;
        std::string listing;
    };
    std::vector<Kind> const kinds {
        { "editor/render", "", "editor/videos" },
        { "audio/merged", "", "audio" },
        { "audio/transcribe/wav", script, "audio" },
    };
    // A WAV header followed by 65536 more bytes, far past the 4096-byte limit set below, so a
    // write of it cannot complete.
    std::string const wav = wav_bytes() + std::string(65536, '\x01');
    for (auto const& kind : kinds) {
        auto const finish = [&](std::string const& id) {
            return send("POST", videos_uri(video + "/" + kind.route + "/" + id + "/finish"), kind.finish_body);
        };
        auto const full_disk = open(kind.route);
        // A 16-byte first chunk is written before the limit, so the upload has some bytes on disk.
        EXPECT_EQ(chunk(kind.route, full_disk, "0", wav.substr(0, 16)).status, 204) << kind.route;
        {
            FileSizeLimit const full(4096);
            // The whole write from position 0 is cut short by the limit and answers 500; the
            // upload is kept, now missing bytes.
            EXPECT_EQ(chunk(kind.route, full_disk, "0", wav).status, 500) << kind.route;
        }
        // Two more uploads: one never given a chunk and one given only an empty chunk.
        auto const empty = open(kind.route);
        auto const empty_chunk = open(kind.route);
        EXPECT_EQ(chunk(kind.route, empty_chunk, "0", "").status, 204) << kind.route;

        // Each refused finish also drops the upload, so the repeated finish is 404.
        for (auto const& id : { full_disk, empty, empty_chunk }) {
            auto const refused = finish(id);
            EXPECT_EQ(refused.status, 400) << kind.route;
            EXPECT_EQ(body_of(refused), error("uploadIncomplete")) << kind.route;
            EXPECT_EQ(finish(id).status, 404) << kind.route << ": the upload is gone";
        }
        EXPECT_EQ(part_files(), 0u) << kind.route;
        EXPECT_TRUE(body_of(send("GET", videos_uri(video + "/" + kind.listing))).empty()) << kind.route;
    }
    // Even the transcription finish, which had a script, started no job.
    EXPECT_EQ(body_of(send("GET", videos_uri(video + "/audio/transcribe"))), Json(nullptr)) << "no job started";

    // The disk that filled is emptied: a new upload of the same bytes is stored whole.
    auto const again = open("editor/render");
    EXPECT_EQ(chunk("editor/render", again, "0", wav).status, 204);
    // With the limit lifted, the same bytes store whole under the render's name.
    ASSERT_EQ(send("POST", videos_uri(video + "/editor/render/" + again + "/finish")).status, 201);
    EXPECT_EQ(read_bytes(folder / "Intro part 1.mp4"), wav);
}

TEST_F(Uploads, AFullDiskDuringAnAudioFileUploadListsNothingAndLeavesNoTemporary)
{
    // An MP3 header padded with 65536 zero bytes, too large to write under the 4096-byte limit.
    std::string const mp3 = mp3_bytes + std::string(65536, '\0');
    {
        FileSizeLimit const full(4096);
        EXPECT_EQ(send_form("POST", videos_uri(video + "/audio"), { { "file", mp3, "a.mp3" } }).status, 500);
    }
    // The failed upload leaves no listed audio and no .tmp file in the folder.
    EXPECT_TRUE(body_of(send("GET", videos_uri(video + "/audio"))).empty());
    for (auto const& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

TEST_F(Uploads, AnUploadWhoseChunkFailedIsDiscardedWithItsPartFile)
{
    auto const id = open("editor/render");
    {
        // A 16-byte limit makes the 64-byte chunk fail partway.
        FileSizeLimit const full(16);
        EXPECT_EQ(chunk("editor/render", id, "0", std::string(64, 'x')).status, 500);
    }
    EXPECT_EQ(part_files(), 1u) << "a failed chunk keeps the upload for its cancel";
    // The cancel then removes the part file the failed chunk kept.
    EXPECT_EQ(send("DELETE", videos_uri(video + "/editor/render/" + id)).status, 204);
    EXPECT_EQ(part_files(), 0u);
}

// A test that holds an upload's own lock stands for a chunk write of that upload in progress.
constexpr auto ample = std::chrono::seconds(60);

TEST_F(Uploads, WritesOfDifferentUploadsDoNotWaitForEachOther)
{
    auto const other_video = create_video("Other")["id"].get<std::string>();
    auto const busy = open("editor/render");
    auto const other = body_of(send("POST", videos_uri(other_video + "/editor/render")))["id"].get<std::string>();
    auto const busy_upload = registered(busy);
    // The lock stays held until it is released below, so a chunk to busy cannot finish before
    // then.
    std::unique_lock in_flight(busy_upload->lock);

    auto waiting = std::async(std::launch::async, [&] { return chunk("editor/render", busy, "0", "late"); });
    // A chunk to the other upload and a new open must both complete while busy is blocked, so the
    // waiting chunk must not keep the registry locked.
    auto elsewhere = std::async(std::launch::async, [&] {
        auto const written
            = send("PUT", videos_uri(other_video + "/editor/render/" + other + "?position=0"), "meanwhile");
        auto const opened = send("POST", videos_uri(video + "/audio/merged"));
        return std::pair<int, int> { written.status, opened.status };
    });
    ASSERT_EQ(elsewhere.wait_for(ample), std::future_status::ready);
    EXPECT_EQ(elsewhere.get(), (std::pair<int, int> { 204, 201 }));
    // The other upload's part file sits in the second video's folder.
    EXPECT_EQ(read_bytes(root / "Канал" / "2. Other" / (".render-" + other + ".part")), "meanwhile");
    // The chunk to busy is still waiting on the held lock at this point.
    EXPECT_EQ(waiting.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    in_flight.unlock();
    // Once released, the waiting chunk completes and its bytes are in busy's part file.
    EXPECT_EQ(waiting.get().status, 204);
    EXPECT_EQ(read_bytes(folder / (".render-" + busy + ".part")), "late");
}

TEST_F(Uploads, FinishCancelAndIdleDiscardWaitForTheWriteInFlight)
{
    struct Case {
        std::string what;
        std::function<int(std::string const&)> close; // the answer's status
    };
    std::vector<Case> const cases {
        { "finish",
            [&](std::string const& id) {
                return send("POST", videos_uri(video + "/editor/render/" + id + "/finish")).status;
            } },
        { "cancel",
            [&](std::string const& id) { return send("DELETE", videos_uri(video + "/editor/render/" + id)).status; } },
        { "idle discard",
            [&](std::string const& id) {
                // Idle discard is driven by backdating the entry past upload_idle_limit and then
                // opening another upload, which sweeps.
                auto& upload = *registered(id);
                upload.last_activity = upload.last_activity.load() - upload_idle_limit - std::chrono::seconds(1);
                return send("POST", videos_uri(video + "/audio/merged")).status;
            } },
    };
    for (auto const& c : cases) {
        auto const id = open("editor/render");
        ASSERT_EQ(chunk("editor/render", id, "0", "data").status, 204);
        auto const part = folder / (".render-" + id + ".part");
        auto const upload = registered(id);
        // The lock is taken after the chunk, so the data is on disk before the close begins.
        std::unique_lock in_flight(upload->lock);

        auto closing = std::async(std::launch::async, c.close, id);
        while (registered(id)) // it leaves the registry first, then waits for the write
            std::this_thread::yield();
        // While the lock is held the close has not returned, the upload's file is still open and
        // the part file still exists.
        EXPECT_EQ(closing.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << c.what;
        EXPECT_TRUE(upload->file.valid()) << c.what;
        EXPECT_TRUE(fs::exists(part)) << c.what;

        in_flight.unlock();
        // After release each close completes, closes the upload's file and removes the part file;
        // finish has moved it to the render's name.
        EXPECT_LT(closing.get(), 300) << c.what;
        EXPECT_FALSE(upload->file.valid()) << c.what;
        EXPECT_FALSE(fs::exists(part)) << c.what;
    }
    EXPECT_EQ(read_bytes(folder / "Intro part 1.mp4"), "data"); // the finished one, whole
}

}
