/*
 * Tests the request-level checks that run before a transcription job starts: script validation,
 * the choice of audio file, and the two entry points that start a job from a video's existing
 * audio or from a finished upload. The job tests point uv downloads at a closed local port so each
 * started job ends in error quickly. That leaves only the checks and the handling of the audio
 * files to observe.
 */
#include "api/transcription_requests.hpp"
#include "http/request_body.hpp"
#include "i18n/translate.hpp"
#include "support/route_fixture.hpp"
#include "transcribe/transcription_jobs.hpp"
#include "transcribe_fixture.hpp"

#include <gtest/gtest.h>
#include <thread>

namespace morvane {
namespace {

    using namespace morvane::testing;

    class TranscriptionRequests : public ::testing::Test {
    protected:
        void SetUp() override { set_current_language(Language::En); }

        // Writes bytes into the scratch directory and describes the file as audio/wav, whatever
        // its contents.
        MediaFile file(std::string const& name, std::string const& bytes)
        {
            auto path = dir.path() / name;
            write_bytes(path, bytes);
            return MediaFile { .id = name, .name = name, .path = path, .mime = "audio/wav" };
        }

        ScratchDir dir { "transcribe" };
    };

    TEST_F(TranscriptionRequests, ScriptCheck)
    {
        // Whitespace is trimmed at both ends and CRLF becomes LF, while inner lines keep their
        // trailing spaces: " \r\n Текст \r\nдва " becomes "Текст \nдва".
        EXPECT_EQ(require_script(Json { { "script", " \r\n Текст \r\nдва " } }), "Текст \nдва");
        // Blank text, a non-string value, a missing key and a null body all give the same
        // need-script error on field script.
        for (auto const& body :
            { Json { { "script", " \r\n\t " } }, Json { { "script", 5 } }, Json::object(), Json(nullptr) })
            EXPECT_EQ(require_script(body).error(), AppError::validation(translate("transcribeNeedScript"), "script"))
                << body.dump();
        // 50001 characters is one past the 50000 limit.
        auto too_long = require_script(Json { { "script", std::string(50001, 'a') } });
        EXPECT_EQ(too_long.error().field, "script");
        EXPECT_EQ(too_long.error().message, "Script: the text is too long (maximum 50000 characters).");
    }

    // A single WAV is used as it is, an MP3 alone asks for a WAV, and two WAVs ask for a merge.
    // The merged file alone counts as no audio and is ignored beside one WAV. It is used when the
    // other files do not reduce to a single WAV.
    TEST_F(TranscriptionRequests, ChoiceOfTheAudio)
    {
        auto wav = silent_wav();
        auto voice = file("voice.wav", wav);
        auto mp3 = file("talk.mp3", "ID3....");
        auto other = file("other.wav", wav);

        EXPECT_EQ(
            choose_transcription_audio({}, dir.path()).error(), AppError::bad_request(translate("transcribeNoAudio")));
        EXPECT_EQ(choose_transcription_audio({ voice }, dir.path()), voice.path);
        EXPECT_EQ(choose_transcription_audio({ mp3 }, dir.path()).error(),
            AppError::validation(translate("transcribeNeedWav"), "needWav"));
        EXPECT_EQ(choose_transcription_audio({ voice, other }, dir.path()).error(),
            AppError::bad_request(translate("transcribeNeedMerged")));

        auto merged = file(std::string(merged_audio_name), wav);
        EXPECT_EQ(choose_transcription_audio({ merged }, dir.path()).error(),
            AppError::bad_request(translate("transcribeNoAudio")));
        EXPECT_EQ(choose_transcription_audio({ voice, merged }, dir.path()), voice.path);
        EXPECT_EQ(choose_transcription_audio({ voice, mp3, merged }, dir.path()), merged.path);
    }

    // Job-starting tests reuse the media file helper and share one state for channel c and video
    // v.
    class TranscriptionRequestJobs : public TranscriptionRequests {
    protected:
        void SetUp() override
        {
            TranscriptionRequests::SetUp();
            // The download from the closed port fails, so every job ends at once.
            state.endpoints.uv_base = "http://127.0.0.1:1";
        }

        // Polls up to 600 times at 50 ms, about 30 seconds, and returns the last status seen; a
        // job for c and v must already exist.
        std::string wait_for_end()
        {
            for (int i = 0; i < 600 && get_transcription_job(*state.transcription, "c", "v")->status == "running"; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return get_transcription_job(*state.transcription, "c", "v")->status;
        }

        std::shared_ptr<AppState> shared_state = make_app_state(dir.path());
        AppState& state = *shared_state;
    };

    // The body is checked first: a non-object body is a bad request, and a blank script names the
    // script field, both before the video lookup runs. Only a valid script reaches the lookup, and
    // the lookup's error is returned unchanged.
    TEST_F(TranscriptionRequestJobs, ExistingAudioChecksTheScriptBeforeTheVideo)
    {
        auto missing_video = [] { return Result<VideoAudio>(std::unexpected(AppError::not_found("no video"))); };
        EXPECT_EQ(transcribe_existing_audio(state, "[1]", "c", "v", missing_video).error(), bad_request_error());
        EXPECT_EQ(
            transcribe_existing_audio(state, R"({"script": " "})", "c", "v", missing_video).error().field, "script");
        EXPECT_EQ(transcribe_existing_audio(state, R"({"script": "Text."})", "c", "v", missing_video).error(),
            AppError::not_found("no video"));

        auto voice = file("voice.wav", silent_wav());
        // With a valid script and one WAV the job starts and fails at the download, and the
        // video's file stays because it was not handed over as temporary.
        auto started = transcribe_existing_audio(state, R"({"script": "Text."})", "c", "v", [&] {
            return Result<VideoAudio>(VideoAudio { dir.path(), { voice } });
        });
        ASSERT_TRUE(started.has_value());
        EXPECT_EQ(wait_for_end(), "error");
        EXPECT_TRUE(std::filesystem::exists(voice.path)) << "the video's own audio stays";
    }

    // Every path deletes the part file. An unparsable body and non-WAV bytes remove it before
    // refusing, and a started job removes it when it ends.
    TEST_F(TranscriptionRequestJobs, FinishedUploadStartsAJobOrIsDeleted)
    {
        auto part = dir.path() / ".transcribe-audio-1.part";

        write_bytes(part, silent_wav());
        EXPECT_EQ(finish_transcribe_upload(state, "not json", "c", "v", part).error().message,
            translate("transcribeNeedScript"));
        EXPECT_FALSE(std::filesystem::exists(part));

        write_bytes(part, "not a wav");
        EXPECT_EQ(finish_transcribe_upload(state, R"({"script": "Text."})", "c", "v", part).error(),
            AppError::bad_request(translate("transcribeBadWav")));
        EXPECT_FALSE(std::filesystem::exists(part));

        write_bytes(part, silent_wav());
        auto started = finish_transcribe_upload(state, R"({"script": "Text."})", "c", "v", part);
        ASSERT_TRUE(started.has_value());
        EXPECT_EQ(started->status, "running");
        EXPECT_EQ(wait_for_end(), "error");
        EXPECT_FALSE(std::filesystem::exists(part));
    }

}
}
