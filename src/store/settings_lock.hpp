#pragma once

// One lock per settings file, held around every read-change-write of it, so two requests
// (or a request and a job thread) never lose each other's change.
//
// Order: a channel's or video's lock may be taken before the root settings lock, never
// after it; the root lock is always the innermost.

#include <filesystem>
#include <mutex>

namespace morvane {

// Recursive, so an operation that holds the lock may call others that take it again.
std::unique_lock<std::recursive_mutex> lock_settings_file(std::filesystem::path const& settings_path);

}
