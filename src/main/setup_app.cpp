/*
 * Resolves the per-user configuration and data folders, creates both when missing, and builds the
 * one shared AppState from them. The settings come from config.json in the configuration folder
 * and secret.key in the data folder, and transcription lives under the data folder's whisper
 * folder. claim_data_folder creates only the data folder and takes the instance lock there, so it
 * can run before setup_app writes anything. After the state is built, setup_app sweeps temporaries
 * left by interrupted writes, starts the video leftover sweep when a storage root is configured,
 * and applies the configured language.
 */
#include "main/setup_app.hpp"

#include "config/config.hpp"
#include "files/temporary_files.hpp"
#include "i18n/translate.hpp"
#include "main/leftover_sweep.hpp"
#include "platform/user_dirs.hpp"
#include "store/storage_root.hpp"
#include "store/videos.hpp"

#include <filesystem>
#include <system_error>

namespace morvane {

namespace {

    // Creates the folder with its missing parents; the folder itself, when new, is private to
    // the user (it holds the settings and the key that protects the stored API keys).
    std::expected<void, std::string> create_folder(std::filesystem::path const& folder, char const* role)
    {
        // The error_code overloads never throw: every failure lands in `error` and is turned into
        // one message at the end.
        std::error_code error;
        bool existed = std::filesystem::is_directory(folder, error);
        if (!existed) {
            std::filesystem::create_directories(folder, error);
            // Only a folder created here has its mode replaced by owner_all (0700); parents made
            // along the way and an existing folder keep theirs.
            if (!error && std::filesystem::is_directory(folder, error))
                std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
        }
        // Catches a path that exists but is not a directory, such as a regular file of that name;
        // the trailing !error keeps a failed stat from being reported as not_a_directory.
        if (!error && !std::filesystem::is_directory(folder, error) && !error)
            error = std::make_error_code(std::errc::not_a_directory);
        if (error)
            return std::unexpected(std::string("cannot create the ") + role + " directory " + folder.string() + ": "
                + error.message() + " (os error " + std::to_string(error.value()) + ")");
        return {};
    }

    std::expected<std::filesystem::path, std::string> config_dir()
    {
        // A non-empty MORVANE_CONFIG_DIR replaces the user's configuration folder and is made
        // absolute against the working directory, or kept as given if that fails.
        if (auto value = process_environment("MORVANE_CONFIG_DIR"); value && !value->empty()) {
            std::error_code error;
            auto absolute = std::filesystem::absolute(*value, error);
            return error ? std::filesystem::path(*value) : absolute;
        }
        return user_config_dir();
    }

}

std::expected<InstanceClaim, std::string> claim_data_folder()
{
    auto data = user_data_dir();
    if (!data)
        return std::unexpected(data.error());
    if (auto created = create_folder(*data, "data"); !created)
        return std::unexpected(created.error());
    // Another program holding the lock is not an error here: it comes back as the RunningInstance
    // side of the claim.
    auto claim = claim_instance(*data);
    if (!claim)
        return std::unexpected("cannot lock the data directory " + data->string() + ": " + claim.error().message());
    return std::move(*claim);
}

std::expected<std::shared_ptr<AppState>, std::string> setup_app(SetupOptions options)
{
    auto data = user_data_dir();
    if (!data)
        return std::unexpected(data.error());
    auto config = config_dir();
    if (!config)
        return std::unexpected(config.error());
    // Both folders exist before anything reads or writes in them; a failure stops set-up before
    // any state is made.
    if (auto created = create_folder(*config, "configuration"); !created)
        return std::unexpected(created.error());
    if (auto created = create_folder(*data, "data"); !created)
        return std::unexpected(created.error());

    auto state = std::make_shared<AppState>();
    state->config = load_config(*config / "config.json", *data / "secret.key");
    state->transcription = std::make_shared<TranscriptionState>(*data / "whisper", save_video_transcript);
    state->base_url = std::move(options.base_url);
    state->uploads = std::make_shared<PendingUploads>();
    state->endpoints = std::move(options.endpoints);
    state->data_dir = *data;

    // What writes interrupted in an earlier run left behind.
    auto const now = std::filesystem::file_time_type::clock::now();
    for (auto const& folder : { *config, *data, state->transcription->home })
        remove_stale_temporaries(folder, now);
    // The storage root is read from the loaded settings, so this must follow load_config; without
    // a root neither the channel sweep nor the background sweep runs.
    if (auto const root = storage_root(*state->config)) {
        remove_stale_channel_temporaries(*root);
        state->background_sweep = start_video_leftover_sweep(*root, now);
    }

    // Exactly "en" or "uk"; anything else keeps the language the process started with.
    auto language = current_config(*state->config).language;
    if (language == "en")
        set_current_language(Language::En);
    else if (language == "uk")
        set_current_language(Language::Uk);
    return state;
}

}
