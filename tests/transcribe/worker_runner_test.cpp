/*
 * Tests `run_whisper_worker` against real child processes: `/bin/sh` stands in as the Python
 * program, and each test writes the shell script it runs. The fixture keeps one scratch directory,
 * one transcription state with a running job "c/v", and one child slot, shared by every run within
 * a test. The tests cover writing parameters while the output is drained, stage and progress
 * reaching the job, the environment the child sees, how exit codes, coded errors and stderr decide
 * failures, a worker that closes its input, and a cancel that kills the child through the slot's
 * lock.
 */
#include "i18n/translate.hpp"
#include "transcribe/transcription_jobs.hpp"
#include "transcribe/worker_runner.hpp"
#include "transcribe_fixture.hpp"

#include <gtest/gtest.h>

namespace morvane {
namespace {

    using namespace morvane::testing;

    // Runs a shell script in place of the Python worker ("sh -u script").
    class WorkerRunner : public ::testing::Test {
    protected:
        void SetUp() override
        {
            set_current_language(Language::En);
            // The runner writes stage and progress into this record, which the tests read back.
            state.jobs["c/v"] = TranscriptionJob { .status = "running" };
        }

        std::expected<WorkerSuccess, WorkerFailure> run(std::string const& script, Json params = Json::object())
        {
            // Each call rewrites the same script file, so several runs in one test reuse its path.
            write_bytes(dir.path() / "worker.sh", script);
            WorkerLaunch launch {
                .python = "/bin/sh", .script = dir.path() / "worker.sh", .models_dir = dir.path() / "hf"
            };
            return run_whisper_worker(state, "c/v", slot, launch, params, "small");
        }

        ScratchDir dir { "transcribe" };
        TranscriptionState state { "/unused" };
        // Holds the running child so another thread can kill it; it is expected empty once a run
        // returns.
        ChildProcessSlot slot;
    };

    TEST_F(WorkerRunner, ParametersAreWrittenWhileTheOutputIsDrained)
    {
        // The worker fills both output pipes before it reads its input; the big parameters
        // still arrive whole.
        Json params { { "script", std::string(500000, 'a') } };
        // Each 300000-byte burst exceeds a pipe's buffer, so a runner that wrote every parameter
        // before reading would stall both sides. `wc -c` counts what arrived on input; the invalid
        // UTF-8 line and the long "y" line are not protocol lines and are passed over.
        auto result = run(R"(
        head -c 300000 /dev/zero | tr '\0' 'x' >&2
        head -c 300000 /dev/zero | tr '\0' 'y'; echo
        size=$(wc -c)
        printf '\377 not utf-8\n'
        echo "{\"result\": \"$size\", \"sentences\": 1}"
    )",
            params);
        ASSERT_TRUE(result.has_value()) << result.error().message;
        EXPECT_EQ(result->script, std::to_string(to_compact_json(params).size()));
        EXPECT_FALSE(slot.child.has_value());
    }

    TEST_F(WorkerRunner, StagesProgressAndEnvironmentReachTheJob)
    {
        // The first line goes to a file rather than to the runner, so "cuda" is the only device
        // seen. With no result line, the run fails after the sleep.
        auto result = run(R"(
        echo "{\"stage\": \"model\", \"device\": \"cpu\", \"home\": \"$HF_HOME\", \"utf8\": \"$PYTHONUTF8$PYTHONIOENCODING\"}" > "$HF_HOME.seen"
        echo '{"stage": "transcribe", "device": "cuda"}'
        echo '{"progress": 0.5}'
        sleep 1
    )");
        EXPECT_FALSE(result.has_value());
        EXPECT_EQ(result.error().device, "cuda");
        EXPECT_EQ(state.jobs["c/v"].stage, "Recognizing speech on the GPU…");
        EXPECT_EQ(state.jobs["c/v"].progress, 0.5);
        // `PYTHONUTF8` is 1 and `PYTHONIOENCODING` is utf-8, which the script joins as "1utf-8".
        EXPECT_NE(read_bytes(dir.path() / "hf.seen").find("\"utf8\": \"1utf-8\""), std::string::npos);
    }

    TEST_F(WorkerRunner, FailuresAndTheStderrReport)
    {
        ::testing::internal::CaptureStderr();
        // With no protocol lines, the message comes from the last non-blank stderr line. The whole
        // stderr is echoed under a header, and no device is known.
        auto crashed = run("echo Traceback >&2; echo '  ValueError: bad  ' >&2; echo >&2; exit 1");
        auto report = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(crashed.error().message, "Transcription failed:   ValueError: bad  ");
        EXPECT_EQ(crashed.error().device, "");
        EXPECT_EQ(report, "whisper worker stderr:\nTraceback\n  ValueError: bad  \n\n");

        ::testing::internal::CaptureStderr();
        auto coded = run(R"(echo '{"device": "cpu"}'; echo '{"error_code": "wav_not_16bit"}'; exit 1)");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(coded.error().message,
            "Transcription failed: The merged audio must be a 16-bit WAV — merge the audio again.");
        EXPECT_EQ(coded.error().device, "cpu");

        // Parameters larger than a pipe holds meet a worker that has already given up.
        auto early
            = run(R"(echo '{"error_code": "wav_not_16bit"}'; exit 1)", Json { { "script", std::string(500000, 'a') } });
        EXPECT_EQ(early.error().message,
            "Transcription failed: The merged audio must be a 16-bit WAV — merge the audio again.");

        // Exit code 0 without a result still counts as a failure.
        EXPECT_EQ(run("exit 0").error().message, "Transcription failed: the process exited with an error");
        EXPECT_FALSE(run(R"(echo '{"result": "x"}'; exit 3)").has_value()) << "a result needs exit code 0";

        ::testing::internal::CaptureStderr();
        // An earlier free "error" line does not spoil a later result that ends with exit code 0.
        auto success = run(R"(echo '{"error": "earlier"}'; echo '{"result": "x"}')");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(success.has_value());

        // The program cannot start, so the failure carries the start error and no device.
        WorkerLaunch missing { .python = "/nonexistent/python", .script = "w.py", .models_dir = "hf" };
        auto not_started = run_whisper_worker(state, "c/v", slot, missing, Json::object(), "small");
        EXPECT_TRUE(not_started.error().message.starts_with("Could not start Python: ")) << not_started.error().message;
        EXPECT_EQ(not_started.error().device, "");
    }

    TEST_F(WorkerRunner, AWorkerThatClosesItsInputIsJudgedAsAnyOther)
    {
        // Parameters larger than a pipe holds: the write fails every time, not only when
        // the worker happens to close its input first.
        Json params { { "script", std::string(1 << 20, 'a') } };
        ::testing::internal::CaptureStderr();
        // `exec 0<&-` closes the worker's input before anything is read, so the 1 MiB write fails
        // in every run.
        auto crashed = run("exec 0<&-; echo \"ModuleNotFoundError: No module named 'numpy'\" >&2; exit 1", params);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "whisper worker stderr:\nModuleNotFoundError: No module named 'numpy'\n");
        EXPECT_EQ(crashed.error().message, "Transcription failed: ModuleNotFoundError: No module named 'numpy'");

        auto coded = run(R"(exec 0<&-; echo '{"device": "cpu"}'; echo '{"error_code": "no_words"}'; exit 1)", params);
        EXPECT_EQ(coded.error().message, "Transcription failed: No words were recognized in the audio.");
        EXPECT_EQ(coded.error().device, "cpu");

        // Not ended for the failed write: it finishes in its own time.
        auto finished = run(R"(exec 0<&-; sleep 0.3; echo '{"result": "late"}')", params);
        ASSERT_TRUE(finished.has_value()) << finished.error().message;
        EXPECT_EQ(finished->script, "late");
        EXPECT_FALSE(slot.child.has_value());
    }

    TEST_F(WorkerRunner, CancelEndsTheWorkerThroughTheSlot)
    {
        struct Case {
            char const* phase;
            char const* script; // touches "$0.ready" when the cancel may come
        };
        // `$0` is the script's path, so the marker appears as "worker.sh.ready". The second case
        // closes both outputs, so the end of output cannot signal that the child is gone.
        Case const cases[] {
            { "while it writes", R"(cat > /dev/null; echo '{"device": "cuda"}'; touch "$0.ready"; sleep 60 & wait)" },
            { "after it closed its output", R"(cat > /dev/null; exec >&- 2>&-; touch "$0.ready"; sleep 60)" },
        };
        for (auto const& [phase, script] : cases) {
            SCOPED_TRACE(phase);
            auto ready = dir.path() / "worker.sh.ready";
            // Clears the first case's marker so the second case's canceller does not fire early.
            std::filesystem::remove(ready);
            bool killed = false;
            std::thread canceller([&] {
                // Waits at most 2000 × 5 ms, about 10 seconds, for the marker before cancelling
                // anyway.
                for (int i = 0; i < 2000 && !std::filesystem::exists(ready); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                // Takes the slot's lock, as a cancel from elsewhere would, so the child is not
                // cleared while it is being killed.
                std::lock_guard guard(slot.lock);
                if (slot.child)
                    killed = !slot.child->kill();
            });
            auto result = run(script);
            canceller.join();
            EXPECT_TRUE(killed);
            EXPECT_FALSE(result.has_value());
        }
    }

}
}
