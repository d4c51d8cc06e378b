// The whole transcription through the API pipe, as the interface drives it: a channel, a
// video with one WAV, a start on the video's audio and one on a chunked upload; uv is
// fetched once and both videos get the stamped script.

#include "http/message.hpp"
#include "platform/base64.hpp"
#include "platform/process.hpp"
#include "transcribe_fixture.hpp"

#include "json/json.hpp"
#include <array>
#include <gtest/gtest.h>
#include <unistd.h>

namespace morvane {
namespace {

    using namespace morvane::testing;

    // Drives the API pipe program through its stdin and stdout: one JSON line per request, one per
    // answer. Request ids count up from 1.
    class PipeClient {
    public:
        PipeClient(std::vector<std::string> args, std::vector<std::pair<std::string, std::string>> env)
        {
            // The program is found under bin of the folder named by MORVANE_BINARY_DIR.
            auto binary = std::filesystem::path(std::getenv("MORVANE_BINARY_DIR")) / "bin" / "morvane-api-pipe";
            // Stdin and stdout are piped for the exchange. Stderr is inherited so the program's
            // messages show up in the test output.
            auto child = spawn_process(ProcessSpec { .program = binary,
                .args = std::move(args),
                .env = std::move(env),
                .stdin_mode = StreamMode::Pipe,
                .stdout_mode = StreamMode::Pipe,
                .stderr_mode = StreamMode::Inherit });
            EXPECT_TRUE(child.has_value());
            m_child.emplace(std::move(*child));
            m_in = m_child->take_stdin();
            m_out = m_child->take_stdout();
        }

        // Sends one request and waits for its answer.
        Json request(std::string method, std::string uri, std::string body = {}, HeaderList headers = {})
        {
            // Headers go as an array of [name, value] pairs. The body is base64 so binary WAV
            // bytes fit in a one-line JSON text.
            Json line { { "id", ++m_id }, { "method", method }, { "uri", uri }, { "headers", Json::array() },
                { "body_b64", base64_encode(body) } };
            for (auto const& [name, value] : headers)
                line["headers"].push_back(Json::array({ name, value }));
            EXPECT_FALSE(write_all(m_in.get(), to_compact_json(line) + "\n"));
            std::string answer;
            char c;
            // Reads one byte at a time up to the newline, so nothing past this answer is consumed.
            // End of stream also stops the loop.
            while (::read(m_out.get(), &c, 1) == 1 && c != '\n')
                answer += c;
            auto parsed = parse_json(answer);
            EXPECT_TRUE(parsed.has_value()) << answer;
            Json out = *parsed;
            // The answer's body arrives base64-encoded and is decoded under "body", so checks can
            // compare text directly.
            out["body"] = *base64_decode(out["body_b64"].get<std::string>());
            return out;
        }

        // End of input: the pipe finishes the running jobs, then exits.
        int finish()
        {
            // Closing stdin is the end-of-input signal. The exit status is -1 when waiting fails.
            m_in.reset();
            return m_child->wait().value_or(-1);
        }

    private:
        std::optional<ChildProcess> m_child;
        UniqueFd m_in;
        UniqueFd m_out;
        int m_id { 0 };
    };

    // Parts are name, file name and value. An empty file name makes a plain field; otherwise the
    // part is typed audio/wav.
    std::string multipart(std::string const& boundary, std::vector<std::array<std::string, 3>> const& parts)
    {
        std::string body;
        for (auto const& [name, file_name, value] : parts) {
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"";
            if (!file_name.empty())
                body += "; filename=\"" + file_name + "\"\r\nContent-Type: audio/wav";
            body += "\r\n\r\n" + value + "\r\n";
        }
        return body + "--" + boundary + "--\r\n";
    }

    TEST(PipeTranscription, JobsRunThroughTheApiAndStoreTheStampedScript)
    {
        use_fake_programs();
        ScratchDir dir { "transcribe" };
        FakeUvRelease release(fake_uv_archive(dir.path()));
        auto channels = dir.path() / "channels";
        std::filesystem::create_directories(channels);
        // Each segment lists [word, start, end] triples for the stub recogniser. The segments
        // start at 0.5 s and 2.0 s, which become the stamps checked at the end.
        write_bytes(dir.path() / "plan.json",
            R"({"segments": [[["Hello", 0.5, 0.9], ["world", 1.0, 1.4]], [["second", 2.0, 2.3], ["line", 2.4, 2.6]]]})");

        // `--uv-base` points the program at the fake release. HOME and the XDG folders inside the
        // scratch folder keep settings and data there.
        PipeClient pipe({ "--uv-base", release.base() },
            { { "HOME", dir.path().string() }, { "XDG_DATA_HOME", (dir.path() / "data").string() },
                { "XDG_CONFIG_HOME", (dir.path() / "config").string() }, { "MORVANE_CONFIG_DIR", "" },
                { "FAKE_NVIDIA_SMI", "fail" }, { "FAKE_WHISPER_PLAN", (dir.path() / "plan.json").string() } });

        auto json_body = [](Json const& value) { return to_compact_json(value); };
        HeaderList json_type { { "Content-Type", "application/json" } };
        // Setting baseFolder to `channels` puts every channel under the folder the test walks at
        // the end.
        ASSERT_EQ(
            pipe.request("PUT", "/settings", json_body({ { "baseFolder", channels.string() } }), json_type)["status"],
            200);

        HeaderList form_type { { "Content-Type", "multipart/form-data; boundary=XyZ" } };
        auto channel = pipe.request("POST", "/channels", multipart("XyZ", { { "name", "", "Канал" } }), form_type);
        ASSERT_EQ(channel["status"], 201) << channel["body"];
        auto channel_id = (*parse_json(channel["body"].get<std::string>()))["id"].get<std::string>();
        auto base = "/channels/" + channel_id + "/videos";

        std::vector<std::string> videos;
        for (auto title : { "First", "Second" }) {
            auto video = pipe.request("POST", base, multipart("XyZ", { { "title", "", title } }), form_type);
            ASSERT_EQ(video["status"], 201) << video["body"];
            videos.push_back((*parse_json(video["body"].get<std::string>()))["id"].get<std::string>());
        }
        // Before any job has started, the job query answers null.
        EXPECT_EQ(pipe.request("GET", base + "/" + videos[0] + "/audio/transcribe")["body"], "null");

        auto upload = pipe.request("POST", base + "/" + videos[0] + "/audio",
            multipart("XyZ", { { "file", "voice.wav", silent_wav() } }), form_type);
        ASSERT_EQ(upload["status"], 201) << upload["body"];
        // The script's CRLF line break is kept in the stamped result.
        auto script = json_body({ { "script", "Hello world.\r\nSecond line." } });
        auto started = pipe.request("POST", base + "/" + videos[0] + "/audio/transcribe", script, json_type);
        ASSERT_EQ(started["status"], 202) << started["body"];
        EXPECT_EQ((*parse_json(started["body"].get<std::string>()))["status"], "running");
        // A second start on the same video while its job runs is refused with 409.
        auto again = pipe.request("POST", base + "/" + videos[0] + "/audio/transcribe", script, json_type);
        EXPECT_EQ(again["status"], 409);

        // The second video's audio arrives as a chunked upload of a converted WAV.
        auto wav_base = base + "/" + videos[1] + "/audio/transcribe/wav";
        // The chunked upload goes open (201 with an id), bytes at position 0 (204), then finish
        // with the script (202).
        auto opened = pipe.request("POST", wav_base);
        ASSERT_EQ(opened["status"], 201) << opened["body"];
        auto upload_id = (*parse_json(opened["body"].get<std::string>()))["id"].get<std::string>();
        ASSERT_EQ(pipe.request("PUT", wav_base + "/" + upload_id + "?position=0", silent_wav())["status"], 204);
        auto queued = pipe.request("POST", wav_base + "/" + upload_id + "/finish", script, json_type);
        ASSERT_EQ(queued["status"], 202) << queued["body"];

        // Exit code 0 comes only after the pipe has finished the running jobs, so the files
        // checked below exist by now.
        EXPECT_EQ(pipe.finish(), 0);

        // Each line gets its segment's first start: 0.5 s becomes [00:00.5] and 2.0 s becomes
        // [00:02.0].
        std::string stamped = "[00:00.5] Hello world.\r\n[00:02.0] Second line.";
        std::vector<std::string> stored;
        // Walks channels/<channel>/<video>/ and collects each transcription.txt, skipping plain
        // files.
        for (auto const& channel_entry : std::filesystem::directory_iterator(channels)) {
            if (!channel_entry.is_directory())
                continue;
            for (auto const& video_entry : std::filesystem::directory_iterator(channel_entry.path())) {
                if (!video_entry.is_directory())
                    continue;
                stored.push_back(read_bytes(video_entry.path() / "transcription.txt"));
                for (auto const& file : std::filesystem::directory_iterator(video_entry.path()))
                    EXPECT_FALSE(file.path().extension() == ".part") << "the uploaded WAV is gone";
            }
        }
        // Directory order is unspecified, but the two expected texts are equal, so order does not
        // matter.
        EXPECT_EQ(stored, (std::vector<std::string> { stamped, stamped }));
        // One fetch of uv is four requests: a redirect and a file for the archive, and the same
        // for its checksum.
        EXPECT_EQ(release.server().request_count(), 4u) << "uv was fetched once";
    }

}
}
