/*
 * Names, recognises and sweeps the hidden temporaries that safe writes create beside their
 * targets. temporary_path_for and is_temporary_name share the constants below, so each name the
 * first makes, the second accepts. The sweeps combine that test with file age to decide what to
 * delete.
 */
#include "files/temporary_files.hpp"

#include <algorithm>
#include <random>

namespace morvane {

namespace fs = std::filesystem;

namespace {

    constexpr std::size_t suffix_digits = 16;
    constexpr std::string_view temporary_extension = ".tmp";
    constexpr std::size_t max_name_bytes = 255;

    std::string random_suffix()
    {
        // Uniqueness is settled by the writer's exclusive create; the randomness only avoids retries.
        thread_local std::mt19937_64 generator { std::random_device {}() };
        static constexpr char digits[] = "0123456789abcdef";
        auto value = generator();
        std::string out;
        // Sixteen hex digits take four bits each, all 64 bits of one draw, lowest nibble first: a
        // value ending in 0x2F starts "f2".
        for (std::size_t i = 0; i < suffix_digits; ++i, value >>= 4)
            out += digits[value & 0xF];
        return out;
    }

    bool is_lower_hex(std::string_view text)
    {
        return std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    }

}

// Beside the target, so the rename stays on one file system; hidden, and short enough for
// the name limit.
fs::path temporary_path_for(fs::path const& target)
{
    auto name = "." + target.filename().string() + "." + random_suffix() + std::string(temporary_extension);
    // A 240-byte target name would give 1 + 240 + 1 + 16 + 4 = 262 bytes, so the fixed fallback
    // name is used instead.
    if (name.size() > max_name_bytes)
        name = ".morvane-write." + random_suffix() + std::string(temporary_extension);
    return target.parent_path() / name;
}

bool is_temporary_name(std::string_view name)
{
    // "." + at least one byte of the target's name + "." + the digits + ".tmp".
    if (name.size() < 1 + 1 + 1 + suffix_digits + temporary_extension.size() || name.size() > max_name_bytes)
        return false;
    if (!name.starts_with('.') || !name.ends_with(temporary_extension))
        return false;
    name.remove_suffix(temporary_extension.size());
    // After the size check, at least three bytes remain once ".tmp" is removed and before the
    // digits, so these cuts stay in range.
    auto const digits = name.substr(name.size() - suffix_digits);
    name.remove_suffix(suffix_digits);
    return is_lower_hex(digits) && name.ends_with('.');
}

void remove_stale_temporaries(fs::path const& folder, fs::file_time_type now)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        auto const& entry = *entries;
        if (!is_temporary_name(entry.path().filename().native()))
            continue;
        std::error_code status_error;
        // Links and other entries that are not regular files are skipped. A failed status reads as
        // not regular.
        if (!fs::is_regular_file(entry.symlink_status(status_error)))
            continue;
        auto const changed = entry.last_write_time(status_error);
        // A failed time read or a failed removal leaves the file where it is.
        if (!status_error && now - changed > stale_temporary_age)
            fs::remove(entry.path(), status_error);
    }
}

void remove_stale_temporaries_after_write(fs::path const& folder)
{
    // A target with no parent folder lies in the current directory.
    auto const where = folder.empty() ? fs::path(".") : folder;
    std::error_code error;
    auto const now = fs::last_write_time(where, error);
    if (!error)
        remove_stale_temporaries(where, now);
}

}
