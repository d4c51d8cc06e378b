/*
 * Runs uv commands as children of the job, discarding standard output and collecting the error
 * stream. A failure becomes a translated message built from the last five non-blank error lines.
 */
#include "transcribe/uv_runner.hpp"

#include "i18n/translate.hpp"
#include "text/unicode_text.hpp"
#include "transcribe/child_run.hpp"

#include <algorithm>

namespace morvane {

std::vector<std::pair<std::string, std::string>> uv_environment(std::filesystem::path const& home)
{
    return {
        { "UV_PYTHON_INSTALL_DIR", (home / "python").string() },
        { "UV_CACHE_DIR", (home / "cache").string() },
    };
}

std::string uv_error_detail(std::vector<std::string> const& err_lines)
{
    std::vector<std::string const*> kept;
    for (auto const& line : err_lines) {
        if (!trim_unicode(line).empty())
            kept.push_back(&line);
    }
    std::string detail;
    auto first = kept.size() > 5 ? kept.end() - 5 : kept.begin();
    for (auto it = first; it != kept.end(); ++it) {
        if (it != first)
            detail += '\n';
        detail += **it;
    }
    return detail;
}

std::expected<void, std::string> run_uv(std::filesystem::path const& uv, std::vector<std::string> args,
    std::vector<std::pair<std::string, std::string>> env, std::atomic<bool> const& cancel, ChildProcessSlot& slot)
{
    ProcessSpec command {
        .program = uv,
        .args = std::move(args),
        .env = std::move(env),
        .stdin_mode = StreamMode::Null, // never the program's own input, which may carry requests
        .stdout_mode = StreamMode::Null,
        .stderr_mode = StreamMode::Pipe,
    };
    auto run = run_child_in_slot(command, slot);
    if (!run)
        return std::unexpected(translate_with_args("transcribe.uvStartFailed", { { "error", run.error() } }));
    // The cancel check comes before the exit code, so a child killed by a cancel reports
    // "cancelled" rather than a failed install.
    if (cancel.load())
        return std::unexpected(translate("transcribe.cancelled"));
    if (run->exit_code == 0)
        return {};
    return std::unexpected(
        translate_with_args("transcribe.installFailed", { { "error", uv_error_detail(run->err_lines) } }));
}

}
