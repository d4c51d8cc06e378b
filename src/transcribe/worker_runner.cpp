/*
 * Runs the Python whisper worker as a child with stdin, stdout and stderr all piped, and parks it
 * in the job's child slot so a cancel can kill it. Two reader threads drain the streams at the
 * same time: stderr goes into a StderrTail, and stdout goes line by line into apply_worker_line,
 * which updates the job record through set_job_stage and set_job_progress. Only after both readers
 * run are the parameters written to stdin, which is then closed. The function joins the stdout
 * reader, waits for the exit, joins the stderr reader, and succeeds only with a result line and
 * exit code 0.
 */
#include "transcribe/worker_runner.hpp"

#include "i18n/translate.hpp"
#include "transcribe/child_run.hpp"
#include "transcribe/transcription_state.hpp"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace morvane {

namespace {

    std::vector<std::pair<std::string, std::string>> worker_environment(WorkerLaunch const& launch)
    {
        std::vector<std::pair<std::string, std::string>> env {
            { "HF_HOME", launch.models_dir.string() },
            { "HF_HUB_DISABLE_SYMLINKS_WARNING", "1" },
            { "HF_HUB_DISABLE_PROGRESS_BARS", "1" },
            { "PYTHONIOENCODING", "utf-8" },
            { "PYTHONUTF8", "1" },
        };
        // LD_LIBRARY_PATH is set only when there are library dirs; they come first, followed by
        // any inherited non-empty value.
        if (!launch.library_dirs.empty()) {
            std::string value;
            for (auto const& dir : launch.library_dirs) {
                if (!value.empty())
                    value += ':';
                value += dir.string();
            }
            if (char const* existing = std::getenv("LD_LIBRARY_PATH"); existing && *existing)
                value = value + ":" + existing;
            env.emplace_back("LD_LIBRARY_PATH", value);
        }
        return env;
    }

    // Kills the slot's child under the slot lock, so it cannot race with the child being put in or
    // waited on.
    void end_child_in_slot(ChildProcessSlot& slot)
    {
        std::lock_guard guard(slot.lock);
        if (slot.child)
            slot.child->kill();
    }

}

std::expected<WorkerSuccess, WorkerFailure> run_whisper_worker(TranscriptionState& state, std::string const& key,
    ChildProcessSlot& slot, WorkerLaunch const& launch, Json const& params, std::string const& model_name)
{
    ProcessSpec command {
        .program = launch.python,
        .args = { "-u", launch.script.string() },
        .env = worker_environment(launch),
        .stdin_mode = StreamMode::Pipe,
        .stdout_mode = StreamMode::Pipe,
        .stderr_mode = StreamMode::Pipe,
    };
    auto spawned = spawn_process(command);
    if (!spawned) {
        return std::unexpected(WorkerFailure {
            translate_with_args("transcribe.pythonStartFailed", { { "error", error_text(spawned.error()) } }), {} });
    }
    // The three stream descriptors are taken before the process is moved into the slot, where a
    // cancel can reach it.
    UniqueFd input = spawned->take_stdin();
    UniqueFd output = spawned->take_stdout();
    UniqueFd errors = spawned->take_stderr();
    {
        std::lock_guard guard(slot.lock);
        slot.child = std::move(*spawned);
    }

    WorkerRunState run;
    StderrTail tail;
    WorkerEffects effects {
        .set_stage = [&](std::string const& text) { set_job_stage(state, key, text); },
        .set_progress = [&](double progress) { set_job_progress(state, key, progress); },
    };
    std::thread error_reader;
    std::thread output_reader;
    std::optional<std::string> start_failure;
    try {
        // Each reader owns its descriptor inside the lambda and captures locals by reference; this
        // works because both readers are joined before the function returns.
        error_reader = std::thread(
            [&tail, fd = std::move(errors)] { read_lines(fd.get(), [&](std::string_view line) { tail.push(line); }); });
        output_reader = std::thread([&, fd = std::move(output)] {
            read_lines(fd.get(), [&](std::string_view line) { apply_worker_line(line, model_name, run, effects); });
        });
    } catch (std::system_error const& error) {
        // If a thread cannot be created, the child is killed below so its streams end and a reader
        // that did start can be joined.
        start_failure = error.what();
    }

    // Written only now: both streams are drained and a cancel can reach the child, so a
    // worker that talks before it has read all its input can never block us. A failed
    // write only means the worker closed its input early (it died on import, say): its
    // output, error stream and exit code still say how the run went.
    if (!start_failure)
        (void)write_all(input.get(), to_compact_json(params));
    // Closing stdin gives the worker end-of-file after the parameters, whether or not they were
    // written.
    input.reset();
    if (start_failure)
        end_child_in_slot(slot);

    if (output_reader.joinable())
        output_reader.join();
    // The stdout reader is joined first, so every result line has been applied before the exit
    // code is checked.
    auto waited = wait_in_slot(slot);
    if (error_reader.joinable())
        error_reader.join();

    if (start_failure)
        return std::unexpected(
            WorkerFailure { translate_with_args("transcribe.failed", { { "error", *start_failure } }), {} });
    // A result line alone is not enough; the worker must also exit with code 0.
    if (run.result && waited.exit_code == 0)
        return std::move(*run.result);

    auto tail_text = tail.text();
    if (!tail_text.empty()) {
        std::string report = "whisper worker stderr:\n" + tail_text + "\n";
        // The error tail is echoed to the server's own stderr before the user's message is built.
        std::fwrite(report.data(), 1, report.size(), stderr);
    }
    // The failure carries the last device the worker reported, which may be empty.
    return std::unexpected(WorkerFailure { worker_failure_message(run, tail_text), run.device });
}

}
