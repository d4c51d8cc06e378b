#pragma once

// The temporary files of the safe writes: their name form, and the removal of those that
// an interrupted write (a crash, a kill) left behind.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace morvane {

// A temporary that has not changed for this long belongs to no writer any more: a writer
// changes its file with every write and renames it as soon as it is synced.
inline constexpr std::chrono::minutes stale_temporary_age { 15 };

// "." + the target's name + "." + 16 lower-case hex digits + ".tmp", beside the target;
// ".morvane-write.<digits>.tmp" when the target's name is too long for that.
std::filesystem::path temporary_path_for(std::filesystem::path const& target);

// Exactly the names temporary_path_for gives.
bool is_temporary_name(std::string_view name);

// Removes the regular files of `folder` whose names have the temporary form and whose last
// change lies more than stale_temporary_age before `now` (a time of the folder's own file
// system clock, so a share whose clock differs does not count a fresh file as old). Nothing
// else is touched; failures are ignored.
void remove_stale_temporaries(std::filesystem::path const& folder, std::filesystem::file_time_type now);

// The same, taking the folder's last change as `now`: the sweep after a write into it.
void remove_stale_temporaries_after_write(std::filesystem::path const& folder);

}
