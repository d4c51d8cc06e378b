#pragma once

// Taking the uv binary, and only it, out of the downloaded release archive with the
// system's tar.

#include "transcribe/child_slot.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace morvane {

// From tar's listing: the one member named "uv" (at the top or in one folder). Refuses the
// whole archive when any member has an absolute path or a ".." part.
std::expected<std::string, std::string> pick_uv_member(std::vector<std::string> const& listing);

// Lists the archive, picks the member, extracts it into a fresh folder inside `home` and
// moves it to `home`/uv as an executable regular file. Both tar runs lie in the slot.
// The error is a text for the user.
std::expected<void, std::string> extract_uv(
    std::filesystem::path const& home, std::filesystem::path const& archive, ChildProcessSlot& slot);

}
