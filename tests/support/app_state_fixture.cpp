/*
 * Builds an AppState over a scratch folder: config and secret key paths, transcription and data
 * folders under <dir>/data, a fixed base URL, and empty pending uploads.
 */
#include "support/app_state_fixture.hpp"

namespace morvane::testing {

std::shared_ptr<AppState> make_app_state(std::filesystem::path const& dir)
{
    auto state = std::make_shared<AppState>();
    state->config = load_config(dir / "config" / "config.json", dir / "data" / "secret.key");
    state->transcription = std::make_shared<TranscriptionState>(dir / "data" / "whisper");
    state->base_url = "api://localhost";
    state->uploads = std::make_shared<PendingUploads>();
    state->data_dir = dir / "data";
    return state;
}

}
