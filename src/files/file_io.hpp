#pragma once

// Whole-file reads and safe writes: a write goes to a unique temporary file in the
// target's folder, is flushed to disk and renamed over the target, so the target is
// always the old file or the new one, never a torn one. A write that succeeds also removes
// the temporaries that interrupted writes left in that folder (files/temporary_files.hpp).

#include "error/app_error.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace morvane {

// The raw error is kept so that callers can tell a missing file from other failures.
std::expected<std::string, std::error_code> read_file_bytes(std::filesystem::path const& path);

// Writers of one target path take turns within the process. `mode` is the new file's
// permission (before the umask).
Result<void> write_file_atomically(std::filesystem::path const& target, std::string_view bytes, mode_t mode = 0666);

// The same safe write, but the file appears under `target` only when nothing is there yet:
// std::errc::file_exists otherwise. Readers never see a partly written file.
std::error_code create_file_exclusively(
    std::filesystem::path const& target, std::string_view bytes, mode_t mode = 0666);

// rename(2) that never replaces an existing target: std::errc::file_exists then, and `from`
// stays where it was.
std::error_code rename_no_replace(std::filesystem::path const& from, std::filesystem::path const& to);

}
