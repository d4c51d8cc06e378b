#pragma once

// An AppState over a scratch folder: settings in <dir>/config/config.json, no window.

#include "api/app_state.hpp"

#include <filesystem>
#include <memory>

namespace morvane::testing {

std::shared_ptr<AppState> make_app_state(std::filesystem::path const& dir);

}
