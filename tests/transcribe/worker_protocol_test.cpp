/*
 * Tests how single worker output lines change a run and its job. A `Recorder` feeds lines through
 * `apply_worker_line` and collects the stage texts and progress values it is handed, while `run`
 * keeps the device, result and error. Free helpers are also tested: the stderr tail, the failure
 * message built from a run and stderr, and the parameters sent to the worker. Each test first sets
 * English, so the translated texts can be compared as literals.
 */
#include "i18n/translate.hpp"
#include "transcribe/transcription_state.hpp"
#include "transcribe/worker_protocol.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace morvane {
namespace {

    // Applies lines and records what they did to the job.
    struct Recorder {
        // Holds what the lines leave behind between calls: device, result and error message.
        WorkerRunState run;
        std::vector<std::string> stages;
        std::vector<double> progress;

        void feed(std::vector<std::string> const& lines)
        {
            // The callbacks only append, so the vectors keep every call in order, including
            // repeated values.
            WorkerEffects effects {
                .set_stage = [&](std::string const& text) { stages.push_back(text); },
                .set_progress = [&](double value) { progress.push_back(value); },
            };
            for (auto const& line : lines)
                apply_worker_line(line, "small", run, effects);
        }
    };

    class WorkerProtocol : public ::testing::Test {
    protected:
        // Expected texts below are English translations, which depend on the current language.
        void SetUp() override { set_current_language(Language::En); }
    };

    TEST_F(WorkerProtocol, DeviceIsReadBeforeTheStage)
    {
        Recorder r;
        r.feed({ R"({"stage": "model", "model": "small", "device": "cpu"})", R"({"stage": "transcribe"})",
            R"({"stage": "transcribe", "device": "cuda"})", R"({"stage": "align"})", R"({"stage": "other"})",
            R"({"stage": 5})" });
        // "transcribe" without a device takes the "cpu" remembered from the first line; the third
        // line's "cuda" is read before its own text is chosen. "other" and the numeric stage add
        // no entry.
        EXPECT_EQ(r.stages,
            (std::vector<std::string> { "Loading the small model (first time — up to 3 GB)…",
                "Recognizing speech on the CPU…", "Recognizing speech on the GPU…",
                "Placing timestamps in the script…" }));
        EXPECT_EQ(r.run.device, "cuda");
    }

    TEST_F(WorkerProtocol, ProgressIsTakenAsSentAndOnlyFromNumbers)
    {
        Recorder r;
        r.feed({ R"({"progress": 1.7})", R"({"progress": 1})", R"({"progress": "0.5"})", "not json", "",
            R"({"progress": 0.25} trailing)", "[1, 2]" });
        // 1.7 arrives unclamped and the integer 1 counts as a number; the quoted "0.5", non-JSON,
        // empty, trailing text and array lines add nothing.
        EXPECT_EQ(r.progress, (std::vector<double> { 1.7, 1.0 }));
        EXPECT_TRUE(r.stages.empty());
    }

    TEST_F(WorkerProtocol, ResultLinesCarryStatsWithTheDeviceInForce)
    {
        Recorder r;
        r.feed({ R"({"device": "cuda"})", R"({"result": "first", "matched": 1, "total": 2, "sentences": 3})",
            R"({"result": "[00:00.0] second", "device": "cpu", "total": 9, "sentences": 4})" });
        ASSERT_TRUE(r.run.result.has_value());
        EXPECT_EQ(r.run.result->script, "[00:00.0] second");
        // The second result replaces the first, and its stats come only from its own line:
        // "matched" it lacks becomes null, and its "cpu" overrides the earlier "cuda".
        EXPECT_EQ(to_compact_json(r.run.result->stats), R"({"sentences":4,"matched":null,"total":9,"device":"cpu"})");
    }

    TEST_F(WorkerProtocol, ErrorCodesWinOverFreeErrors)
    {
        struct Case {
            std::string line;
            std::string message;
        };
        // A string code is translated and beats "error"; a non-string code falls back to "error";
        // an unknown code shows its translation key.
        std::vector<Case> cases {
            { R"({"error_code": "empty_script", "error": "x"})", "The script is empty." },
            { R"({"error_code": 5, "error": "x"})", "x" },
            { R"({"error_code": "mystery"})", "transcribe.error.mystery" },
        };
        for (auto const& c : cases) {
            Recorder r;
            r.feed({ c.line });
            EXPECT_EQ(r.run.error_message, c.message) << c.line;
        }
    }

    TEST_F(WorkerProtocol, StderrTailKeepsTheLastFifteenLines)
    {
        StderrTail tail;
        EXPECT_EQ(tail.text(), "");
        for (int i = 1; i <= 40; ++i)
            tail.push("line " + std::to_string(i));
        std::string expected;
        for (int i = 26; i <= 40; ++i)
            expected += (i == 26 ? "" : "\n") + std::string("line ") + std::to_string(i);
        EXPECT_EQ(tail.text(), expected);
    }

    TEST_F(WorkerProtocol, FailureMessageSources)
    {
        WorkerRunState with_error;
        with_error.error_message = translate("transcribe.error.no_words");
        EXPECT_EQ(worker_failure_message(with_error, "ignored"),
            "Transcription failed: No words were recognized in the audio.");

        WorkerRunState silent;
        // Without an error message, the last non-blank stderr line is used with its spaces kept;
        // empty stderr gives a fixed text.
        EXPECT_EQ(worker_failure_message(silent, "Traceback\n  boom  \n   \n"), "Transcription failed:   boom  ");
        EXPECT_EQ(worker_failure_message(silent, ""), "Transcription failed: the process exited with an error");
    }

    TEST_F(WorkerProtocol, ParamsInProtocolOrder)
    {
        TranscriptionRequest request;
        request.audio_path = "/a/б.wav";
        request.script = "Рядок\r\nдва";
        request.whisper_model = "  ";
        request.whisper_language = " uk ";
        auto params = worker_params(request, "/home/hf");
        EXPECT_EQ(to_compact_json(params),
            R"({"audio":"/a/б.wav","script":"Рядок\r\nдва","model":"large-v3","language":"uk","modelsDir":"/home/hf","device":"auto"})");
        EXPECT_EQ(worker_model_name(" small "), "small");
    }

}
}
