/*
 * Reads a file opened by path at arbitrary offsets. open wraps the descriptor, and read_into loops
 * pread until the buffer is full or the file ends. read_at sizes a string with read_into, and
 * every system failure becomes an internal error carrying its errno.
 */
#include "http/read_only_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane {

static AppError io_error(int error)
{
    return internal_from_io(std::error_code(error, std::system_category()));
}

Result<ReadOnlyFile> ReadOnlyFile::open(std::filesystem::path const& path)
{
    // O_CLOEXEC keeps the descriptor from leaking into child processes.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return std::unexpected(io_error(errno));
    return ReadOnlyFile(std::move(fd));
}

Result<uint64_t> ReadOnlyFile::current_size() const
{
    struct stat info { };
    if (::fstat(m_fd.get(), &info) != 0)
        return std::unexpected(io_error(errno));
    return static_cast<uint64_t>(info.st_size);
}

Result<std::size_t> ReadOnlyFile::read_into(uint64_t offset, std::span<char> buffer) const
{
    std::size_t done = 0;
    while (done < buffer.size()) {
        // pread leaves the descriptor's file position unchanged, so reads at other offsets do not
        // disturb each other.
        ssize_t got
            = ::pread(m_fd.get(), buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::unexpected(io_error(errno));
        // Zero bytes means end of file, which gives a short count rather than an error.
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

Result<std::string> ReadOnlyFile::read_at(uint64_t offset, uint64_t count) const
{
    std::string bytes;
    Result<std::size_t> read = 0;
    // g++ 12 hands the operation the grown capacity, not `count`: never read past `count`.
    bytes.resize_and_overwrite(count, [&](char* data, std::size_t) {
        // The returned count becomes the string's length, so a short read shrinks it. On failure
        // the string is emptied and the stored error is returned below.
        read = read_into(offset, std::span(data, count));
        return read.value_or(0);
    });
    if (!read)
        return std::unexpected(std::move(read).error());
    return bytes;
}

}
