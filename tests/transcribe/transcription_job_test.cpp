/*
 * Drives start_video_transcription end to end against fake external programs and a fake uv release
 * server. The tests check the job record it publishes, the environment it installs and what
 * reaches the save callback. SetUp points the fakes at a scratch directory through environment
 * variables and writes a recogniser plan. It also builds the transcription state with a save
 * callback that records each transcript and can be held mid-save through SavedTranscripts. Tests
 * start a job, poll its record by channel and video until the status leaves running or the stage
 * reaches a given text, and then read the recogniser's call log to count attempts and see their
 * devices.
 */
#include "api/transcription_requests.hpp"
#include "i18n/translate.hpp"
#include "support/route_fixture.hpp"
#include "transcribe/job_json.hpp"
#include "transcribe/job_run.hpp"
#include "transcribe/transcription_jobs.hpp"
#include "transcribe_fixture.hpp"

#include <algorithm>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace morvane {
namespace {

    using namespace morvane::testing;
    using namespace std::chrono_literals;

    // What the job stored, and a gate that can hold the save back.
    struct SavedTranscripts {
        // Taken by the save callback and by tests that set hold or wait for saving; the condition
        // variable waits release it.
        std::mutex lock;
        // The callback signals it once saving is true, and the test signals it after clearing
        // hold, so each side can wait for the other.
        std::condition_variable changed;
        // One entry per successful save, formatted as channel/video: text.
        std::vector<std::string> texts;
        // Folder passed to the most recent successful save.
        std::string folder;
        // Set as soon as the callback is entered, before it waits on hold, so a test can tell that
        // the save stage has begun.
        bool saving { false };
        // While true, the callback blocks after setting saving, which keeps the job inside its
        // save stage.
        bool hold { false };
    };

    // The model name set here is what the first recogniser call is expected to echo back.
    Config settings(std::filesystem::path const& dir)
    {
        Config config;
        config.base_folder = (dir / "channels").string();
        config.whisper_model = "small";
        return config;
    }

    class TranscriptionJobs : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // English is fixed so stage and error texts compare as literals; the fakes then report
            // no GPU (nvidia-smi fails, zero CUDA devices), log uv calls, and do not fail uv.
            set_current_language(Language::En);
            use_fake_programs();
            setenv("FAKE_NVIDIA_SMI", "fail", 1);
            setenv("FAKE_CUDA_DEVICES", "0", 1);
            setenv("FAKE_UV_LOG", (dir.path() / "uv.log").c_str(), 1);
            unsetenv("FAKE_UV_FAIL");
            setenv("FAKE_WHISPER_PLAN", (dir.path() / "plan.json").c_str(), 1);
            // The two segments start at 0.5 and 2.0 seconds, which produces the [00:00.5] and
            // [00:02.0] stamps expected in the first test.
            plan(R"({"duration": 4.0, "segments": [[["Hello", 0.5, 0.9], ["world", 1.0, 1.4]],
                 [["second", 2.0, 2.3], ["line", 2.4, 2.6]]]})");

            // The save callback runs on the job's thread. It marks saving, blocks while hold is
            // set, and then either fails for channel broken or records the folder and text.
            state.transcription = std::make_shared<TranscriptionState>(dir.path() / "data" / "whisper",
                [saved = saved](std::filesystem::path const& folder, std::string const& channel,
                    std::string const& video, std::string const& text) -> Result<void> {
                    std::unique_lock guard(saved->lock);
                    saved->saving = true;
                    saved->changed.notify_all();
                    // The wait releases the lock so the test can clear hold, and the predicate
                    // guards against spurious wakeups.
                    saved->changed.wait(guard, [&] { return !saved->hold; });
                    // Checked before anything is recorded, so a failing save leaves texts and
                    // folder unchanged.
                    if (channel == "broken")
                        return std::unexpected(AppError::not_found(translate("notFound.video")));
                    saved->folder = folder.string();
                    saved->texts.push_back(channel + "/" + video + ": " + text);
                    return {};
                });
            // Points uv downloads at the fake release server.
            state.endpoints.uv_base = release.base();
            audio = dir.path() / "audio.wav";
            // Audio for jobs started with temporary false; these tests never remove it.
            write_bytes(audio, silent_wav());
        }

        // Inserts a record key just after the first brace so the fake recogniser logs each call to
        // calls.jsonl. For example, {"hang": true} is written as {"record": ".../calls.jsonl",
        // "hang": true}, so the argument must be a JSON object.
        void plan(std::string const& json)
        {
            auto with_record = json;
            with_record.insert(
                with_record.find('{') + 1, "\"record\": \"" + (dir.path() / "calls.jsonl").string() + "\", ");
            write_bytes(dir.path() / "plan.json", with_record);
        }

        // Returns one JSON object per line of the call log, in the order the fake recogniser wrote
        // them.
        std::vector<Json> recogniser_calls()
        {
            std::vector<Json> calls;
            std::istringstream lines(read_bytes(dir.path() / "calls.jsonl"));
            for (std::string line; std::getline(lines, line);)
                calls.push_back(*parse_json(line));
            return calls;
        }

        // Starts a job for video v1 with the fixture audio and a two-line script; temporary true
        // hands the audio file to the job, which deletes it when it ends.
        Result<TranscriptionJob> start(std::string channel = "c1", bool temporary = false)
        {
            return start_video_transcription(state, channel, "v1", audio, "Hello world.\nSecond line.", temporary);
        }

        // Dereferences without a check, so it is only called once a job for the channel exists.
        TranscriptionJob job(std::string channel = "c1")
        {
            return *get_transcription_job(*state.transcription, channel, "v1");
        }

        // Polls every 50 ms for up to 1200 rounds, about one minute. On timeout it records a
        // failure but still returns the current record, so the caller's checks show the state the
        // job was stuck in.
        TranscriptionJob wait_for_end(std::string channel = "c1")
        {
            for (int i = 0; i < 1200; ++i) {
                auto record = job(channel);
                if (record.status != "running")
                    return record;
                std::this_thread::sleep_for(50ms);
            }
            ADD_FAILURE() << "the job did not end";
            return job(channel);
        }

        // Polls every 20 ms for up to 1200 rounds, about 24 seconds, for the exact stage text. A
        // failing ASSERT here returns only from this helper, so the calling test carries on.
        void wait_for_stage(std::string const& stage, std::string channel = "c1")
        {
            for (int i = 0; i < 1200 && job(channel).stage != stage; ++i)
                std::this_thread::sleep_for(20ms);
            ASSERT_EQ(job(channel).stage, stage);
        }

        // Path of a file inside the transcription home directory.
        std::string home_file(std::string const& name) { return (state.transcription->home / name).string(); }

        // Members are built in declaration order, so the scratch directory exists before the
        // release archive and the app state are made from its path.
        ScratchDir dir { "transcribe" };
        FakeUvRelease release { fake_uv_archive(dir.path()) };
        std::shared_ptr<SavedTranscripts> saved = std::make_shared<SavedTranscripts>();
        std::shared_ptr<AppState> shared_state = make_app_state(dir.path(), settings(dir.path()));
        // shared_state owns the AppState; this reference only shortens access to it.
        AppState& state = *shared_state;
        std::filesystem::path audio;
    };

    // A first job starts out running at the Preparing stage with a 36-character id and null
    // progress, error, result, stats and finishedAt. When done it holds the stamped script, stats
    // and a finish time, and the install has left a readiness marker, removed the archive and
    // logged two uv commands.
    TEST_F(TranscriptionJobs, FirstJobInstallsTheEnvironmentAndSavesTheStampedScript)
    {
        EXPECT_FALSE(get_transcription_job(*state.transcription, "c1", "v1").has_value());

        auto started = start();
        ASSERT_TRUE(started.has_value());
        auto json = job_to_json(*started);
        EXPECT_EQ(json["status"], "running");
        EXPECT_EQ(json["stage"], "Preparing…");
        // 36 is the length of a hyphenated UUID string.
        EXPECT_EQ(json["id"].get<std::string>().size(), 36u);
        for (auto const* key : { "progress", "error", "result", "stats", "finishedAt" })
            EXPECT_TRUE(json[key].is_null()) << key;

        auto done = wait_for_end();
        ASSERT_EQ(done.status, "done") << done.error.value_or("");
        EXPECT_EQ(done.stage, "Done.");
        EXPECT_EQ(done.id, started->id);
        // Each script sentence is prefixed with the start time of its first matched word: 0.5 s
        // gives [00:00.5] and 2.0 s gives [00:02.0].
        std::string stamped = "[00:00.5] Hello world.\n[00:02.0] Second line.";
        EXPECT_EQ(done.result, stamped);
        // The script has two sentences, and all four planned words are matched; the device is cpu
        // because SetUp reports no GPU.
        EXPECT_EQ(to_compact_json(*done.stats), R"({"sentences":2,"matched":4,"total":4,"device":"cpu"})");
        EXPECT_TRUE(done.finished_at.has_value());
        EXPECT_FALSE(done.progress.has_value());
        EXPECT_EQ(saved->texts, std::vector<std::string> { "c1/v1: " + stamped });
        EXPECT_EQ(saved->folder, (dir.path() / "channels").string());

        EXPECT_EQ(read_bytes(home_file("env/.qem-ready")), "1");
        EXPECT_FALSE(std::filesystem::exists(home_file("uv.tar.gz")));
        EXPECT_TRUE(std::filesystem::exists(home_file("whisper_worker.py")));
        auto home = state.transcription->home.string();
        // Each uv invocation is logged as its arguments, a bar, and the two directory variables:
        // first the venv is created, then faster-whisper is installed into its python.
        EXPECT_EQ(read_bytes(dir.path() / "uv.log"),
            "venv --python 3.12 --python-preference only-managed --allow-existing " + home
                + "/env | UV_PYTHON_INSTALL_DIR=" + home + "/python UV_CACHE_DIR=" + home + "/cache\n"
                + "pip install --python " + home + "/env/bin/python faster-whisper>=1.1,<2 | UV_PYTHON_INSTALL_DIR="
                + home + "/python UV_CACHE_DIR=" + home + "/cache\n");
        auto calls = recogniser_calls();
        EXPECT_EQ(calls[0]["model"], "small");
        EXPECT_EQ(calls[0]["download_root"], home + "/hf");

        // A later job reuses the environment, and its record replaces the old one.
        auto requests = release.server().request_count();
        auto again = start();
        ASSERT_TRUE(again.has_value());
        EXPECT_NE(again->id, started->id);
        EXPECT_EQ(wait_for_end().status, "done");
        // An unchanged request count shows that the later job did not download uv again.
        EXPECT_EQ(release.server().request_count(), requests);
    }

    // A second start for the same video while one is running is refused with 409 and its upload is
    // deleted. The running job is untouched and can then be cancelled.
    TEST_F(TranscriptionJobs, SecondStartWhileRunningIsRefusedAndItsUploadDeleted)
    {
        // hang keeps the fake recogniser running until the job is cancelled.
        plan(R"({"hang": true})");
        ASSERT_TRUE(start().has_value());
        auto upload = dir.path() / "upload.part";
        write_bytes(upload, silent_wav());
        auto refused = start_video_transcription(state, "c1", "v1", upload, "Script.", true);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error(), AppError::status(409, "Transcription of this video is already running."));
        EXPECT_FALSE(std::filesystem::exists(upload));
        EXPECT_EQ(job().status, "running");

        // The cancel waits until recognition is under way, so it interrupts the recogniser rather
        // than an earlier stage.
        wait_for_stage("Recognizing speech on the CPU…");
        cancel_transcription(*state.transcription, "c1", "v1");
        auto ended = wait_for_end();
        EXPECT_EQ(ended.status, "cancelled");
        EXPECT_EQ(ended.stage, "Cancelled.");
        EXPECT_FALSE(ended.error || ended.result || ended.stats);
        EXPECT_TRUE(ended.finished_at.has_value());
        auto calls = recogniser_calls();
        // A single model call shows that the cancelled run was not retried on another device.
        EXPECT_EQ(
            std::count_if(calls.begin(), calls.end(), [](Json const& call) { return call["call"] == "model"; }), 1)
            << "no retry after a cancel";
        EXPECT_TRUE(saved->texts.empty());

        // Cancelling an ended job changes nothing.
        cancel_transcription(*state.transcription, "c1", "v1");
        // A channel and video that never had a job are ignored as well.
        cancel_transcription(*state.transcription, "c9", "v9");
        EXPECT_EQ(job().status, "cancelled");
    }

    TEST_F(TranscriptionJobs, WaitingJobShowsItAndACancelEndsTheWait)
    {
        // The test holds install_lock until its body returns, so the job cannot get past its wait.
        std::unique_lock held(state.transcription->install_lock);
        ASSERT_TRUE(start().has_value());
        wait_for_stage("Waiting: another video is being transcribed…");
        cancel_transcription(*state.transcription, "c1", "v1");
        EXPECT_EQ(wait_for_end().status, "cancelled");
        // The home directory was never created, so the job did nothing beyond waiting.
        EXPECT_FALSE(std::filesystem::exists(state.transcription->home)) << "nothing ran";
    }

    TEST_F(TranscriptionJobs, TemporaryAudioIsGoneWhenTheJobEnds)
    {
        auto upload = dir.path() / "upload.part";
        write_bytes(upload, silent_wav());
        // With temporary set, the job owns this upload; the fixture audio used by other starts
        // must stay.
        ASSERT_TRUE(start_video_transcription(state, "c1", "v1", upload, "Hello world.", true).has_value());
        EXPECT_EQ(wait_for_end().status, "done");
        EXPECT_FALSE(std::filesystem::exists(upload));
        EXPECT_TRUE(std::filesystem::exists(audio));
    }

    TEST_F(TranscriptionJobs, GpuInstallAndFallbackToTheCpu)
    {
        // With a GPU reported, the install adds CUDA libraries and recognition is tried on cuda
        // first. The plan makes cuda fail, so the job retries on cpu and finishes there.
        setenv("FAKE_NVIDIA_SMI", "gpu", 1);
        setenv("FAKE_CUDA_DEVICES", "1", 1);
        plan(R"({"fail_devices": ["cuda"], "segments": [[["Hello", 0.5, 0.9]]]})");
        ASSERT_TRUE(start().has_value());
        auto done = wait_for_end();
        ASSERT_EQ(done.status, "done") << done.error.value_or("");
        EXPECT_EQ((*done.stats)["device"], "cpu");
        EXPECT_NE(read_bytes(dir.path() / "uv.log")
                      .find("faster-whisper>=1.1,<2 nvidia-cublas-cu12 nvidia-cudnn-cu12>=9,<10"),
            std::string::npos);
        auto calls = recogniser_calls();
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0]["device"], "cuda");
        EXPECT_EQ(calls[1]["device"], "cpu");
        // The cpu retry still carries the cuBLAS directory from the installed packages in its
        // library path.
        EXPECT_NE(
            calls[1]["ld_library_path"].get<std::string>().find("/site-packages/nvidia/cublas/lib"), std::string::npos);
    }

    TEST_F(TranscriptionJobs, WorkerFailureOnTheCpuIsNotRetried)
    {
        // An empty segment list makes the job fail at the timestamp stage, and the call count
        // stays at two, so the cpu failure was not retried.
        plan(R"({"segments": []})");
        ASSERT_TRUE(start().has_value());
        auto failed = wait_for_end();
        EXPECT_EQ(failed.status, "error");
        EXPECT_EQ(failed.error, "Transcription failed: No words were recognized in the audio.");
        EXPECT_EQ(failed.stage, "Placing timestamps in the script…");
        EXPECT_EQ(recogniser_calls().size(), 2u);
    }

    TEST_F(TranscriptionJobs, InstallFailuresEndTheJobWithTheirMessage)
    {
        // A failing pip step ends the job at the install stage with the last five lines of uv's
        // error output. It keeps the downloaded uv, and a later job with pip working succeeds.
        setenv("FAKE_UV_FAIL", "pip", 1);
        ASSERT_TRUE(start().has_value());
        auto failed = wait_for_end();
        EXPECT_EQ(failed.status, "error");
        EXPECT_EQ(failed.stage, "Installing Python and faster-whisper (first time only, a few minutes)…");
        EXPECT_EQ(failed.error,
            "Could not install faster-whisper: error line 8\nerror line 9\nerror line 10\nerror line 11\nerror line "
            "12");
        EXPECT_TRUE(std::filesystem::exists(home_file("uv"))) << "kept for the next job";

        unsetenv("FAKE_UV_FAIL");
        ASSERT_TRUE(start().has_value());
        EXPECT_EQ(wait_for_end().status, "done");
    }

    TEST_F(TranscriptionJobs, DownloadFailuresEndTheJob)
    {
        // A 404 for the archive ends the job at the download stage with a hint about the
        // connection.
        release.archive_status = 404;
        ASSERT_TRUE(start().has_value());
        auto failed = wait_for_end();
        EXPECT_EQ(failed.stage, "Downloading uv (Python manager)…");
        ASSERT_TRUE(failed.error.has_value());
        EXPECT_TRUE(failed.error->starts_with("Could not download uv: HTTP status 404")) << *failed.error;
        EXPECT_TRUE(failed.error->ends_with(". Check your internet connection."));

        release.archive_status = 200;
        // A checksum of 64 zeros does not match the archive, so that job fails too and leaves no
        // uv in home.
        release.checksum_override = std::string(64, '0');
        ASSERT_TRUE(start().has_value());
        EXPECT_NE(wait_for_end().error->find("does not match"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(home_file("uv")));
    }

    TEST_F(TranscriptionJobs, SaveFailures)
    {
        auto config = state.config->current();
        // A folder of only spaces counts as unconfigured storage, which fails the save with a
        // storage error.
        config.base_folder = "   ";
        ASSERT_TRUE(state.config->save(config).has_value());
        ASSERT_TRUE(start().has_value());
        EXPECT_EQ(wait_for_end().error,
            "Could not save the transcription: Storage(\"Storage is not configured: choose the channels folder in "
            "“Settings”.\")");

        config.base_folder = (dir.path() / "channels").string();
        ASSERT_TRUE(state.config->save(config).has_value());
        // Channel broken makes the callback fail with not-found; both failures share the same save
        // prefix and show the error's kind and message.
        ASSERT_TRUE(start("broken").has_value());
        EXPECT_EQ(wait_for_end("broken").error, "Could not save the transcription: NotFound(\"Video not found.\")");
    }

    // The callback is held once it is entered, a cancel arrives during the save stage, and the job
    // still ends done with one saved transcript. A cancel after saving has begun does not undo the
    // save.
    TEST_F(TranscriptionJobs, CancelAfterSavingBeganLeavesTheSavedTranscriptDone)
    {
        {
            std::lock_guard guard(saved->lock);
            saved->hold = true;
        }
        ASSERT_TRUE(start().has_value());
        {
            std::unique_lock guard(saved->lock);
            // Waits up to 60 seconds for the callback to set saving; the predicate also returns at
            // once if saving is already true.
            ASSERT_TRUE(saved->changed.wait_for(guard, 60s, [&] { return saved->saving; }));
        }
        EXPECT_EQ(job().stage, "Saving to the “Transcription” field…");
        cancel_transcription(*state.transcription, "c1", "v1");
        {
            std::lock_guard guard(saved->lock);
            saved->hold = false;
        }
        // The notify comes after the lock is released, so the woken callback can take the lock
        // straight away.
        saved->changed.notify_all();
        auto done = wait_for_end();
        EXPECT_EQ(done.status, "done");
        EXPECT_EQ(saved->texts.size(), 1u);
    }

    TEST_F(TranscriptionJobs, StageLanguageFollowsTheSwitch)
    {
        // The record returned by start already carries its first stage in Ukrainian, the language
        // at start, while later stages follow the switch back to English.
        set_current_language(Language::Uk);
        auto started = start();
        set_current_language(Language::En);
        EXPECT_EQ(started->stage, "Підготовка…");
        EXPECT_EQ(wait_for_end().stage, "Done.");
    }

    // The environment counts as installed only when env/bin/python exists and the marker reads 1;
    // trailing whitespace is allowed, but 0, 11, an empty marker or no marker are not.
    TEST(EnvironmentMarker, OnlyAMarkerOfOneCounts)
    {
        ScratchDir dir { "transcribe" };
        auto home = dir.path();
        std::filesystem::create_directories(home / "env" / "bin");
        struct Case {
            std::optional<std::string> marker;
            bool installed;
        };
        write_bytes(home / "env" / "bin" / "python", "");
        for (auto const& c : { Case { "1", true }, Case { "1\r\n ", true }, Case { "0", false }, Case { "11", false },
                 Case { "", false }, Case { std::nullopt, false } }) {
            // remove returns false without throwing when the marker is absent, so every case
            // starts with no marker.
            std::filesystem::remove(home / "env" / ".qem-ready");
            if (c.marker)
                write_bytes(home / "env" / ".qem-ready", *c.marker);
            EXPECT_EQ(environment_installed(home), c.installed) << c.marker.value_or("(none)");
        }
        // With the marker left as an empty file from the last case, removing python must still
        // report not installed.
        std::filesystem::remove(home / "env" / "bin" / "python");
        EXPECT_FALSE(environment_installed(home));
    }

}
}
