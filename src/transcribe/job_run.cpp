/*
 * Runs one transcription job end to end under a shared install lock. run_transcription takes the
 * lock and installs the environment with install_environment when environment_installed says it is
 * missing. It then writes the worker script, runs the worker (again on the CPU when a non-CPU run
 * fails) and saves the transcript. Each child runs in the job's slot so a cancel can end it, and
 * the cancel flag is checked between steps. Every step returns an error text that becomes the
 * job's failure message.
 */
#include "transcribe/job_run.hpp"

#include "files/file_io.hpp"
#include "i18n/translate.hpp"
#include "store/videos.hpp"
#include "text/unicode_text.hpp"
#include "transcribe/gpu_probe.hpp"
#include "transcribe/transcription_state.hpp"
#include "transcribe/uv_archive.hpp"
#include "transcribe/uv_download.hpp"
#include "transcribe/uv_runner.hpp"
#include "transcribe/worker_runner.hpp"
#include "transcribe/worker_script.hpp"

#include <algorithm>
#include <mutex>

namespace morvane {

namespace {

    namespace fs = std::filesystem;

    using Step = std::expected<void, std::string>;

    fs::path env_python(fs::path const& home)
    {
        return home / "env" / "bin" / "python";
    }

    // Follows links, so a missing path, a link whose target is missing, or any error counts as
    // absent.
    bool uv_present(fs::path const& home)
    {
        std::error_code error;
        auto status = fs::status(home / "uv", error);
        return !error && fs::exists(status);
    }

    Step write_file(fs::path const& path, std::string_view bytes)
    {
        if (auto written = write_file_atomically(path, bytes); !written)
            return std::unexpected(written.error().message);
        return {};
    }

    std::string cancelled()
    {
        return translate("transcribe.cancelled");
    }

    Step check_cancel(std::atomic<bool> const& cancel)
    {
        if (cancel.load())
            return std::unexpected(cancelled());
        return {};
    }

    // Waits for the install lock, but gives up as soon as the job is cancelled.
    std::expected<std::unique_lock<std::timed_mutex>, std::string> take_install_lock(
        TranscriptionState& state, std::string const& key, std::atomic<bool> const& cancel)
    {
        // Trying first leaves the stage untouched when the lock is free.
        std::unique_lock lock(state.install_lock, std::try_to_lock);
        if (lock.owns_lock())
            return lock;
        set_job_stage(state, key, translate("transcribe.waiting"));
        // Polls in 200 ms steps so a cancel is noticed between attempts.
        while (!lock.try_lock_for(std::chrono::milliseconds(200))) {
            if (cancel.load())
                return std::unexpected(cancelled());
        }
        return lock;
    }

    Step fetch_uv(fs::path const& home, std::string const& key, TranscriptionState& state,
        std::atomic<bool> const& cancel, ChildProcessSlot& slot, std::string const& uv_base)
    {
        if (uv_present(home))
            return {};

        set_job_stage(state, key, translate("transcribe.downloadingUv"));
        auto archive = download_uv(uv_base, DownloadLimits {}, &cancel);
        // A cancel outranks the download's own result, so a download stopped by it reports
        // cancelled rather than a failure.
        if (cancel.load())
            return std::unexpected(cancelled());
        if (!archive)
            return std::unexpected(
                translate_with_args("transcribe.uvDownloadFailed", { { "error", archive.error() } }));

        auto archive_path = home / "uv.tar.gz";
        if (auto written = write_file(archive_path, *archive); !written)
            return written;
        auto extracted = extract_uv(home, archive_path, slot);
        std::error_code ignored;
        // The archive is removed whether or not extraction worked.
        fs::remove(archive_path, ignored);
        if (cancel.load())
            return std::unexpected(cancelled());
        if (!extracted)
            return extracted;
        // Extraction must have produced home/uv; a successful extract step alone is not enough.
        if (!uv_present(home))
            return std::unexpected(translate("transcribe.uvExtractFailed"));
        return {};
    }

    Step install_environment(fs::path const& home, std::string const& key, TranscriptionState& state,
        std::atomic<bool> const& cancel, ChildProcessSlot& slot, std::string const& uv_base)
    {
        if (auto fetched = fetch_uv(home, key, state, cancel, slot, uv_base); !fetched)
            return fetched;

        // Probed before installing so the package list can include the CUDA libraries.
        bool gpu = probe_gpu(slot);
        if (auto checked = check_cancel(cancel); !checked)
            return checked;

        set_job_stage(state, key, translate("transcribe.installing"));
        auto uv = home / "uv";
        // --allow-existing lets the venv step run over an environment folder left by an earlier,
        // unfinished install.
        auto venv = run_uv(uv,
            { "venv", "--python", "3.12", "--python-preference", "only-managed", "--allow-existing",
                (home / "env").string() },
            uv_environment(home), cancel, slot);
        if (!venv)
            return venv;

        std::vector<std::string> args { "pip", "install", "--python", env_python(home).string(),
            "faster-whisper>=1.1,<2" };
        if (gpu) {
            set_job_stage(state, key, translate("transcribe.installingGpu"));
            args.push_back("nvidia-cublas-cu12");
            args.push_back("nvidia-cudnn-cu12>=9,<10");
        }
        if (auto checked = check_cancel(cancel); !checked)
            return checked;
        if (auto installed = run_uv(uv, std::move(args), uv_environment(home), cancel, slot); !installed)
            return installed;

        // The marker is written last, so environment_installed turns true only after every step
        // above has succeeded; an interrupted install is redone by the next job.
        return write_file(home / "env" / ".qem-ready", "1");
    }

    Step save_transcript(TranscriptionState& state, std::string const& stamped, TranscriptionRequest const& request)
    {
        auto folder = trim_unicode(request.base_folder);
        // Every failure is wrapped into the same translated saveFailed message.
        auto failed = [](AppError const& error) {
            return std::unexpected(
                translate_with_args("transcribe.saveFailed", { { "error", debug_app_error(error) } }));
        };
        if (folder.empty())
            return failed(AppError::storage(translate("storageNotConfigured")));
        // save_transcript is a callable that may be empty.
        if (!state.save_transcript)
            return failed(AppError::internal("saving transcripts is not available"));
        auto saved = state.save_transcript(fs::path(folder), request.channel_id, request.video_id, stamped);
        if (!saved)
            return failed(saved.error());
        return {};
    }

}

bool environment_installed(fs::path const& home)
{
    std::error_code error;
    // symlink_status does not follow links, so a link at the interpreter path counts as present
    // without its target being checked.
    if (!fs::exists(fs::symlink_status(env_python(home), error)))
        return false;
    auto marker = read_file_bytes(home / "env" / ".qem-ready");
    return marker && trim_unicode(*marker) == "1";
}

std::vector<fs::path> nvidia_library_dirs(fs::path const& env)
{
    std::vector<fs::path> dirs;
    std::error_code error;
    // An error, such as a missing lib folder, leaves the loop empty, so the result is then empty.
    for (auto const& lib_entry : fs::directory_iterator(env / "lib", error)) {
        auto nvidia = lib_entry.path() / "site-packages" / "nvidia";
        if (!lib_entry.path().filename().string().starts_with("python"))
            continue;
        std::error_code inner;
        for (auto const& package : fs::directory_iterator(nvidia, inner)) {
            std::error_code check;
            if (fs::is_directory(package.path() / "lib", check))
                dirs.push_back(package.path() / "lib");
        }
    }
    // Sorted so the order does not depend on the directory listing order.
    std::sort(dirs.begin(), dirs.end());
    return dirs;
}

TranscriptionOutcome run_transcription(TranscriptionState& state, std::string const& key,
    std::atomic<bool> const& cancel, ChildProcessSlot& slot, TranscriptionRequest const& request)
{
    TranscriptionOutcome outcome;
    // Returns a copy of outcome, keeping saving_began as it was set so far.
    auto fail = [&](std::string message) {
        outcome.value = std::unexpected(std::move(message));
        return outcome;
    };

    // lock lives until this function returns, so one job's install, worker run and save all finish
    // before another job gets past this point.
    auto lock = take_install_lock(state, key, cancel);
    if (!lock)
        return fail(lock.error());

    auto const& home = state.home;
    std::error_code error;
    fs::create_directories(home, error);
    if (error)
        return fail(error.message());

    if (!environment_installed(home)) {
        if (auto installed = install_environment(home, key, state, cancel, slot, request.uv_base); !installed)
            return fail(installed.error());
    }
    if (cancel.load())
        return fail(cancelled());

    auto script_path = home / "whisper_worker.py";
    // The script is written on every run, not only at install.
    if (auto written = write_file(script_path, whisper_worker_script()); !written)
        return fail(translate_with_args("transcribe.workerWriteFailed", { { "error", written.error() } }));

    Json params = worker_params(request, home / "hf");
    auto model = params["model"].get<std::string>();
    WorkerLaunch launch {
        .python = env_python(home),
        .script = script_path,
        .models_dir = home / "hf",
        .library_dirs = nvidia_library_dirs(home / "env"),
    };
    auto run = run_whisper_worker(state, key, slot, launch, params, model);
    // The retry happens only when the failed run did not already use the CPU and the job was not
    // cancelled.
    if (!run && run.error().device != "cpu" && !cancel.load()) {
        set_job_stage(state, key, translate("transcribe.gpuFallback"));
        params["device"] = "cpu";
        run = run_whisper_worker(state, key, slot, launch, params, model);
    }
    if (!run)
        return fail(run.error().message);
    if (cancel.load())
        return fail(cancelled());

    // Set before the save is tried, so it stays true even when the save fails and fail() returns.
    outcome.saving_began = true;
    set_job_stage(state, key, translate("transcribe.saving"));
    if (auto saved = save_transcript(state, run->script, request); !saved)
        return fail(saved.error());
    outcome.value = std::move(*run);
    return outcome;
}

}
