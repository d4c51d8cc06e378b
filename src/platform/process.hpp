#pragma once

// Child processes: start a program with its own process group and piped, null or
// inherited standard streams; ask whether it has ended, wait for it, end it with its
// whole group; read its pipes line by line.

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace morvane {

enum class StreamMode {
    Inherit,
    Null,
    Pipe,
};

struct ProcessSpec {
    // A bare name (no slash) is looked up through the program's PATH.
    std::filesystem::path program;
    std::vector<std::string> args; // without the program name
    // Added to (or replacing in) the program's own environment.
    std::vector<std::pair<std::string, std::string>> env;
    StreamMode stdin_mode { StreamMode::Inherit };
    StreamMode stdout_mode { StreamMode::Inherit };
    StreamMode stderr_mode { StreamMode::Inherit };
};

// An owned file descriptor, closed when dropped.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) { }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) { }
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(UniqueFd const&) = delete;
    UniqueFd& operator=(UniqueFd const&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset();

private:
    int m_fd { -1 };
};

// A started child. It leads a process group of its own, so that ending it also ends the
// programs it started. Dropping it closes its pipes; it neither waits for nor ends it.
class ChildProcess {
public:
    ChildProcess(ChildProcess&&) noexcept = default;
    ChildProcess& operator=(ChildProcess&&) noexcept = default;
    ~ChildProcess() = default;

    int pid() const { return m_pid; }

    // The exit code once the child has ended (128 + the signal when a signal ended it),
    // nothing while it runs.
    std::expected<std::optional<int>, std::error_code> try_wait();
    std::expected<int, std::error_code> wait();
    // Ends the child's whole process group; a child that has already been waited for is
    // left alone (its id may belong to someone else by now).
    std::error_code kill();

    // The pipe ends; each can be taken once.
    UniqueFd take_stdin() { return std::move(m_stdin); }
    UniqueFd take_stdout() { return std::move(m_stdout); }
    UniqueFd take_stderr() { return std::move(m_stderr); }

private:
    friend std::expected<ChildProcess, std::error_code> spawn_process(ProcessSpec const&);
    ChildProcess() = default;

    int m_pid { -1 };
    std::optional<int> m_exit_code;
    UniqueFd m_stdin;
    UniqueFd m_stdout;
    UniqueFd m_stderr;
};

// Pipes are close-on-exec, so no other child inherits them; SIGPIPE is ignored in this
// program (a write to a child that has gone fails instead of killing us) and restored to
// its default in the child.
std::expected<ChildProcess, std::error_code> spawn_process(ProcessSpec const& command);

// Writes all of `bytes`, retrying partial writes.
std::error_code write_all(int fd, std::string_view bytes);

// Reads the pipe to its end, handing over each line without its "\n" (and a "\r" before
// it). A line that is not valid UTF-8 is skipped and reading goes on, so the child never
// stalls on a full pipe. Stops early on a read error.
void read_lines(int fd, std::function<void(std::string_view)> const& on_line);

// The operating system's text for an error.
std::string error_text(std::error_code const& error);

}
