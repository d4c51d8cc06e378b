/*
 * Provides whole-file reads and crash-safe writes on POSIX. write_then_place creates a new
 * temporary file with O_EXCL, writes it, runs fsync and close, and then either renames it over the
 * target or moves it in only if the target name is free. Any failure unlinks the temporary.
 * write_file_atomically also serializes writers of one path within the process through PathLocks,
 * a registry of per-path mutexes keyed by the normalized absolute path. create_file_exclusively
 * relies on the no-replace move alone. After a success, both clean up stale temporaries in the
 * target's folder.
 */
#include "files/file_io.hpp"

#include "files/temporary_files.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <unordered_map>

namespace morvane {

namespace {

    std::error_code last_error()
    {
        return { errno, std::system_category() };
    }

    class FileDescriptor {
    public:
        explicit FileDescriptor(int fd) : m_fd(fd) { }
        FileDescriptor(FileDescriptor const&) = delete;
        FileDescriptor& operator=(FileDescriptor const&) = delete;
        ~FileDescriptor()
        {
            if (m_fd >= 0)
                ::close(m_fd);
        }
        int get() const { return m_fd; }
        // Closing can report a delayed write error, so a writer checks it.
        bool close()
        {
            // m_fd is set to -1 first, so the destructor does not close the descriptor a second
            // time.
            int const fd = std::exchange(m_fd, -1);
            // An EINTR from close counts as success, and the close is not retried.
            return ::close(fd) == 0 || errno == EINTR;
        }

    private:
        int m_fd;
    };

    // One mutex per target path, alive while someone holds or waits for it.
    class PathLocks {
    public:
        class Guard {
        public:
            Guard(PathLocks& owner, std::string key) : m_owner(owner), m_key(std::move(key))
            {
                {
                    // The registry lock is held only to find or create the entry and count this
                    // user. The path mutex is locked after that lock is released, so a long write
                    // never blocks writers of other paths. The pointer stays valid because
                    // unordered_map nodes do not move on rehash, and an entry is erased only when
                    // its user count reaches 0.
                    std::lock_guard registry(m_owner.m_registry);
                    auto& entry = m_owner.m_entries[m_key];
                    ++entry.users;
                    m_mutex = &entry.mutex;
                }
                m_mutex->lock();
            }
            Guard(Guard const&) = delete;
            Guard& operator=(Guard const&) = delete;
            ~Guard()
            {
                // The path mutex is unlocked before the count drops, so the last user erases the
                // entry only when no one holds it.
                m_mutex->unlock();
                std::lock_guard registry(m_owner.m_registry);
                auto it = m_owner.m_entries.find(m_key);
                if (--it->second.users == 0)
                    m_owner.m_entries.erase(it);
            }

        private:
            PathLocks& m_owner;
            std::string m_key;
            std::mutex* m_mutex { nullptr };
        };

    private:
        struct Entry {
            std::mutex mutex;
            std::size_t users { 0 };
        };
        std::mutex m_registry;
        std::unordered_map<std::string, Entry> m_entries;
    };

    PathLocks& path_locks()
    {
        static PathLocks locks;
        return locks;
    }

    std::string lock_key(std::filesystem::path const& target)
    {
        std::error_code error;
        auto absolute = std::filesystem::absolute(target, error);
        // Normalizing makes "a/./b" and "a/b" share one lock. If absolute fails, the given path is
        // used as it is.
        return (error ? target : absolute).lexically_normal().string();
    }

    std::error_code write_all(int fd, std::string_view bytes)
    {
        while (!bytes.empty()) {
            // write may take fewer bytes than offered, so the written prefix is removed and the
            // loop continues.
            auto const written = ::write(fd, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return last_error();
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return {};
    }

    enum class Placing { Replace, NeverReplace };

    std::error_code write_then_place(
        std::filesystem::path const& target, std::string_view bytes, mode_t mode, Placing placing)
    {
        std::filesystem::path temporary;
        int fd = -1;
        // Tries up to 8 fresh names. Only EEXIST moves on to another name, while any other error
        // returns at once. After 8 collisions, errno still holds the last EEXIST.
        for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
            temporary = temporary_path_for(target);
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0 && errno != EEXIST)
                return last_error();
        }
        if (fd < 0)
            return last_error();
        FileDescriptor file(fd);
        auto fail = [&](std::error_code error) {
            ::unlink(temporary.c_str());
            return error;
        };
        if (auto error = write_all(file.get(), bytes))
            return fail(error);
        // fsync runs before the rename so the contents are on disk before the target name points
        // at them.
        if (::fsync(file.get()) != 0)
            return fail(last_error());
        if (!file.close())
            return fail(last_error());
        if (placing == Placing::Replace) {
            // rename replaces the target in one step, so readers see either the old file or the
            // new one.
            if (::rename(temporary.c_str(), target.c_str()) != 0)
                return fail(last_error());
            return {};
        }
        if (auto error = rename_no_replace(temporary, target))
            return fail(error);
        return {};
    }

}

std::error_code rename_no_replace(std::filesystem::path const& from, std::filesystem::path const& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    // EINVAL or ENOSYS means the kernel or file system does not support RENAME_NOREPLACE. Only
    // then is the link-and-unlink path used. EEXIST from an existing target is returned as is.
    if (errno != EINVAL && errno != ENOSYS)
        return last_error();
    // A hard link fails when the target exists, where a plain rename would replace it.
    if (::link(from.c_str(), to.c_str()) != 0)
        return last_error();
    ::unlink(from.c_str());
    return {};
}

std::expected<std::string, std::error_code> read_file_bytes(std::filesystem::path const& path)
{
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(last_error());
    FileDescriptor file(fd);
    std::string bytes;
    char buffer[65536];
    while (true) {
        auto const got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(last_error());
        }
        if (got == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

Result<void> write_file_atomically(std::filesystem::path const& target, std::string_view bytes, mode_t mode)
{
    {
        // The guard's scope ends before the cleanup, so other writers of the path are not held up
        // by it.
        PathLocks::Guard guard(path_locks(), lock_key(target));
        if (auto error = write_then_place(target, bytes, mode, Placing::Replace))
            return std::unexpected(internal_from_io(error));
    }
    remove_stale_temporaries_after_write(target.parent_path());
    return {};
}

std::error_code create_file_exclusively(std::filesystem::path const& target, std::string_view bytes, mode_t mode)
{
    // No path lock is taken here. The no-replace move alone makes a second creator get
    // file_exists.
    auto const error = write_then_place(target, bytes, mode, Placing::NeverReplace);
    if (!error)
        remove_stale_temporaries_after_write(target.parent_path());
    return error;
}

}
