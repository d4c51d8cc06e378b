#include "platform/instance_lock.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane {

namespace {

    std::error_code last_error()
    {
        return { errno, std::generic_category() };
    }

    bool is_pipe(int fd)
    {
        struct stat status { };
        return ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
    }

    // Opened for reading and writing, so that the reader never sees the end of its input
    // when a waking start closes its end. Anything but a pipe under the name (left by hand)
    // is replaced.
    std::expected<UniqueFd, std::error_code> open_wake_pipe(std::filesystem::path const& path)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (::mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST)
                return std::unexpected(last_error());
            UniqueFd pipe(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
            if (pipe.valid() && is_pipe(pipe.get()))
                return pipe;
            if (::unlink(path.c_str()) != 0)
                return std::unexpected(last_error());
        }
        return std::unexpected(std::make_error_code(std::errc::file_exists));
    }

}

bool is_activation_token(std::string_view text)
{
    return !text.empty() && text.size() <= 255
        && std::ranges::all_of(text, [](char c) { return c >= '!' && c <= '~'; });
}

// Each request is one line, written at once (far below the size the system keeps whole).
std::optional<std::string> InstanceLock::take_wake_up()
{
    std::string read;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(m_wake.get(), buffer, sizeof buffer)) > 0 && read.size() < (1 << 20))
        read.append(buffer, static_cast<std::size_t>(got));
    if (read.empty())
        return std::nullopt;
    std::string_view lines(read);
    if (lines.ends_with('\n'))
        lines.remove_suffix(1);
    auto const last = lines.substr(lines.find_last_of('\n') + 1);
    return is_activation_token(last) ? std::string(last) : std::string();
}

// flock(2) rather than a record lock: it belongs to the open file, so no other opening of the
// file in this process can release it, and the descriptor is closed on exec, so no child
// program keeps it.
std::expected<InstanceClaim, std::error_code> claim_instance(std::filesystem::path const& folder)
{
    UniqueFd lock(::open((folder / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.valid())
        return std::unexpected(last_error());
    int locked;
    do
        locked = ::flock(lock.get(), LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    auto const wake = folder / "instance.wake";
    if (locked != 0 && errno == EWOULDBLOCK)
        return RunningInstance { wake };
    if (locked != 0)
        return std::unexpected(last_error());

    auto const pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(lock.get(), 0) != 0 || ::pwrite(lock.get(), pid.data(), pid.size(), 0) < 0)
        return std::unexpected(last_error());
    auto pipe = open_wake_pipe(wake);
    if (!pipe)
        return std::unexpected(pipe.error());
    return InstanceLock(std::move(lock), std::move(*pipe));
}

std::error_code wake_instance(RunningInstance const& running, std::string_view activation_token)
{
    // Without a reader the open fails (ENXIO) instead of waiting; a name that is not a pipe
    // is never written into.
    UniqueFd pipe(::open(running.wake.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    if (!pipe.valid())
        return last_error();
    if (!is_pipe(pipe.get()))
        return std::make_error_code(std::errc::no_such_device_or_address);
    auto const line = (is_activation_token(activation_token) ? std::string(activation_token) : std::string()) + "\n";
    // A full pipe already holds a wake-up.
    if (::write(pipe.get(), line.data(), line.size()) < 0 && errno != EAGAIN)
        return last_error();
    return {};
}

}
