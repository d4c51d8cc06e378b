#pragma once

// The host's own origins: the page lives on app://localhost, the backend on api://localhost.

#include <optional>
#include <string>
#include <string_view>

namespace morvane {

inline constexpr std::string_view app_scheme_name = "app";
inline constexpr std::string_view api_scheme_name = "api";
inline constexpr std::string_view app_origin = "app://localhost";
inline constexpr std::string_view api_base_url = "api://localhost";

// True for app://localhost itself and every address below it.
bool is_own_page(std::string_view uri);

// Path and query of an address on api://localhost ("/" when empty); nothing for any other.
std::optional<std::string> api_request_target(std::string_view uri);

}
