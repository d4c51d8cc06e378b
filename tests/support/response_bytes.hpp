#pragma once

// The bytes an answer carries, however it carries them.

#include "http/message.hpp"

#include <string>

namespace morvane::testing {

// The body, or the file body read whole. A failed read comes back as a text that says so,
// which no expected body matches.
std::string response_bytes(HttpResponse const& response);

}
