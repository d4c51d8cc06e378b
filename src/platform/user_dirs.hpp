#pragma once

// The per-user folders of the program, after the XDG base directory rules.

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

inline constexpr std::string_view application_id = "com.morvane.studio";

// Reads one environment variable; none when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(char const* name)>;

std::optional<std::string> process_environment(char const* name);

// $XDG_DATA_HOME/com.morvane.studio, else ~/.local/share/com.morvane.studio.
std::expected<std::filesystem::path, std::string> user_data_dir(EnvironmentLookup const& env = process_environment);

// $XDG_CONFIG_HOME/com.morvane.studio, else ~/.config/com.morvane.studio. MORVANE_CONFIG_DIR
// is start-up's business, not this one's.
std::expected<std::filesystem::path, std::string> user_config_dir(EnvironmentLookup const& env = process_environment);

}
