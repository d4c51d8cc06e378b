/*
 * Holds pure helpers for the whisper worker: building its JSON parameters, folding each JSON line
 * it prints into a WorkerRunState, keeping the last lines of its error stream, and building the
 * user's failure message. apply_worker_line passes stage and progress to the effects callbacks,
 * and records the device, a result or an error text in the run state. The run state carries over
 * between lines, so a device reported earlier decides whether the recognition stage is worded for
 * GPU or CPU.
 */
#include "transcribe/worker_protocol.hpp"

#include "i18n/translate.hpp"
#include "text/unicode_text.hpp"
#include "transcribe/transcription_state.hpp"

namespace morvane {

std::string worker_model_name(std::string_view setting)
{
    auto trimmed = trim_unicode(setting);
    // A blank or whitespace-only setting gives "large-v3".
    return trimmed.empty() ? std::string("large-v3") : std::string(trimmed);
}

Json worker_params(TranscriptionRequest const& request, std::filesystem::path const& models_dir)
{
    Json params = Json::object();
    params["audio"] = request.audio_path.string();
    params["script"] = request.script;
    params["model"] = worker_model_name(request.whisper_model);
    // The language is trimmed, and an empty one is sent as an empty string.
    params["language"] = std::string(trim_unicode(request.whisper_language));
    params["modelsDir"] = models_dir.string();
    params["device"] = "auto";
    return params;
}

namespace {

    Json member_or_null(Json const& object, char const* key)
    {
        auto const* value = json_member(object, key);
        return value ? *value : Json(nullptr);
    }

    bool is_blank(std::string_view line)
    {
        return trim_unicode(line).empty();
    }

}

void apply_worker_line(
    std::string_view line, std::string const& model_name, WorkerRunState& run, WorkerEffects const& effects)
{
    auto parsed = parse_json(line);
    if (!parsed || !parsed->is_object())
        return;
    Json const& message = *parsed;

    if (auto const* device = json_string(message, "device"))
        run.device = *device;

    if (auto const* stage = json_string(message, "stage")) {
        std::optional<std::string> text;
        if (*stage == "model")
            text = translate_with_args("transcribe.loadingModel", { { "model", model_name } });
        else if (*stage == "transcribe")
            text = translate(run.device == "cuda" ? "transcribe.recognizingGpu" : "transcribe.recognizingCpu");
        else if (*stage == "align")
            text = translate("transcribe.aligning");
        // Stage names other than model, transcribe and align set no stage text.
        if (text)
            effects.set_stage(*text);
    }

    // A progress value that is not a number is ignored.
    if (auto const* progress = json_member(message, "progress"); progress && progress->is_number())
        effects.set_progress(progress->get<double>());

    if (auto const* result = json_string(message, "result")) {
        Json stats = Json::object();
        // A missing count becomes null in the stats.
        stats["sentences"] = member_or_null(message, "sentences");
        stats["matched"] = member_or_null(message, "matched");
        stats["total"] = member_or_null(message, "total");
        stats["device"] = run.device;
        run.result = WorkerSuccess { *result, std::move(stats) };
    }

    // An error_code is translated under the "transcribe.error." prefix and wins over an "error" in
    // the same line. A later line overwrites an earlier message.
    if (auto const* code = json_string(message, "error_code"))
        run.error_message = translate("transcribe.error." + *code);
    else if (auto const* error = json_string(message, "error"))
        run.error_message = *error;
}

void StderrTail::push(std::string_view line)
{
    m_lines.emplace_back(line);
    // Once there are more than 15 lines, the oldest is dropped.
    if (m_lines.size() > max_lines)
        m_lines.pop_front();
}

std::string StderrTail::text() const
{
    std::string out;
    for (auto const& line : m_lines) {
        // Every line except the first is preceded by a newline, even when the first line is empty:
        // ["", "x"] gives "\nx".
        if (!out.empty() || &line != &m_lines.front())
            out += '\n';
        out += line;
    }
    return out;
}

std::string worker_failure_message(WorkerRunState const& run, std::string_view stderr_tail)
{
    std::string detail;
    if (run.error_message) {
        detail = *run.error_message;
    } else {
        std::string_view rest = stderr_tail;
        std::optional<std::string_view> last;
        // Walks every line and keeps the last non-blank one: "a\nb\n\n" gives "b".
        while (true) {
            auto end = rest.find('\n');
            auto line = rest.substr(0, end);
            if (!is_blank(line))
                last = line;
            if (end == std::string_view::npos)
                break;
            rest.remove_prefix(end + 1);
        }
        detail = last ? std::string(*last) : translate("transcribe.processFailed");
    }
    return translate_with_args("transcribe.failed", { { "error", detail } });
}

}
