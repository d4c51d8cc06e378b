/*
 * Reads up to max_bytes from the start of a file with POSIX calls.
 */
#include "files/file_head.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace morvane {

std::optional<std::string> read_file_head(std::filesystem::path const& path, std::size_t max_bytes)
{
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // The buffer is sized to max_bytes. Since read may return fewer bytes, the loop repeats until
    // the buffer is full or end-of-file, and the string is then cut to the filled length. A
    // max_bytes of 0 returns an empty string without reading.
    std::string data(max_bytes, '\0');
    std::size_t filled = 0;
    while (filled < max_bytes) {
        ssize_t const got = ::read(fd, data.data() + filled, max_bytes - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    data.resize(filled);
    return data;
}

}
