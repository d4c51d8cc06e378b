/*
 * Writes JSON through the atomic file writer and reads it back as an object. A missing file is not
 * an error, but unreadable or non-UTF-8 content is.
 */
#include "files/json_file.hpp"

#include "files/file_io.hpp"
#include "text/utf8_repair.hpp"

#include <cstdio>

namespace morvane {

Result<void> write_json_file(std::filesystem::path const& path, Json const& value, mode_t mode)
{
    return write_file_atomically(path, to_pretty_json(value) + "\n", mode);
}

Result<std::optional<Json>> read_json_object_file(std::filesystem::path const& path)
{
    auto bytes = read_file_bytes(path);
    if (!bytes) {
        if (bytes.error() == std::errc::no_such_file_or_directory)
            return std::optional<Json> {};
        return std::unexpected(internal_from_io(bytes.error()));
    }
    // repair_utf8 answers false when it had to replace bytes, and such a file is refused instead
    // of being read with substitutes.
    if (!repair_utf8(*bytes))
        return std::unexpected(internal_from_io(std::make_error_code(std::errc::illegal_byte_sequence)));

    auto parsed = parse_json(skip_byte_order_marks(*bytes));
    if (!parsed) {
        std::string line = "Пошкоджений " + path.string() + ": " + parsed.error() + "\n";
        // The message goes straight to stderr and is flushed. The damaged file itself is not
        // rewritten here.
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        return std::optional<Json> { Json::object() };
    }
    if (!parsed->is_object())
        return std::optional<Json> { Json::object() };
    return std::optional<Json> { std::move(*parsed) };
}

}
