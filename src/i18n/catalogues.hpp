#pragma once

// The message catalogues as the build embeds them: the complete documents, "ui" and
// "server" parts both.

#include <string_view>

namespace morvane::embedded {

std::string_view catalogue_en();
std::string_view catalogue_uk();

}
