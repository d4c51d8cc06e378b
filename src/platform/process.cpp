/*
 * Process helpers on POSIX. UniqueFd owns one descriptor. spawn_process starts a program with
 * posix_spawn, wires each standard stream to /dev/null, a new pipe or the parent's own, passes the
 * parent's environment with the spec's additions, and puts the child in a new process group with
 * SIGPIPE back at its default. ChildProcess reaps or kills it, and write_all and read_lines move
 * bytes through the pipes. SIGPIPE is ignored process-wide on first use, so a write to a closed
 * pipe fails with EPIPE instead of ending the program.
 */
#include "platform/process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX provides the process environment through this global; the headers need not declare it.
extern char** environ;

namespace morvane {

// The held descriptor is closed before taking over the other's; self-assignment is skipped so it
// does not close its own descriptor.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        reset();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void UniqueFd::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

namespace {

    void ignore_broken_pipe_signal()
    {
        static std::once_flag once;
        std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
    }

    std::error_code last_error()
    {
        return { errno, std::system_category() };
    }

    // Records the first non-zero error of the set-up calls, so the several adddup2 calls can be
    // checked once.
    class SpawnActions {
    public:
        SpawnActions() { m_error = posix_spawn_file_actions_init(&m_actions); }
        ~SpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }
        SpawnActions(SpawnActions const&) = delete;
        SpawnActions& operator=(SpawnActions const&) = delete;

        posix_spawn_file_actions_t* get() { return &m_actions; }
        int error() const { return m_error; }
        void note(int error)
        {
            if (error != 0 && m_error == 0)
                m_error = error;
        }

    private:
        posix_spawn_file_actions_t m_actions {};
        int m_error { 0 };
    };

    class SpawnAttributes {
    public:
        SpawnAttributes() { posix_spawnattr_init(&m_attr); }
        ~SpawnAttributes() { posix_spawnattr_destroy(&m_attr); }
        SpawnAttributes(SpawnAttributes const&) = delete;
        SpawnAttributes& operator=(SpawnAttributes const&) = delete;
        posix_spawnattr_t* get() { return &m_attr; }

    private:
        posix_spawnattr_t m_attr {};
    };

    // The child end of one standard stream, and the parent's end when it is a pipe.
    struct StreamEnds {
        UniqueFd child;
        UniqueFd parent;
    };

    // child_reads is true for stdin. A mode other than Null or Pipe leaves both ends empty, so no
    // dup2 is added and the child keeps the parent's stream.
    std::expected<StreamEnds, std::error_code> open_stream(StreamMode mode, bool child_reads)
    {
        StreamEnds ends;
        if (mode == StreamMode::Null) {
            // O_CLOEXEC closes this original in the child at exec; the copy that dup2 makes on 0,
            // 1 or 2 does not carry the flag and survives.
            int fd = ::open("/dev/null", (child_reads ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
            if (fd < 0)
                return std::unexpected(last_error());
            ends.child = UniqueFd(fd);
        } else if (mode == StreamMode::Pipe) {
            int fds[2];
            if (::pipe2(fds, O_CLOEXEC) != 0)
                return std::unexpected(last_error());
            UniqueFd read_end(fds[0]);
            UniqueFd write_end(fds[1]);
            // For stdin the child reads and the parent writes; for stdout and stderr it is the
            // other way round.
            ends.child = child_reads ? std::move(read_end) : std::move(write_end);
            ends.parent = child_reads ? std::move(write_end) : std::move(read_end);
        }
        return ends;
    }

    // An inherited entry whose name matches an addition is dropped and the addition appended, e.g.
    // PATH=/bin with {PATH, /usr/bin} leaves only PATH=/usr/bin, at the end. An entry without '='
    // is compared as a whole.
    std::vector<std::string> child_environment(std::vector<std::pair<std::string, std::string>> const& additions)
    {
        std::vector<std::string> entries;
        for (char** entry = environ; entry && *entry; ++entry) {
            std::string_view text(*entry);
            auto name = text.substr(0, text.find('='));
            bool replaced = false;
            for (auto const& [added_name, _] : additions)
                replaced = replaced || added_name == name;
            if (!replaced)
                entries.emplace_back(text);
        }
        for (auto const& [name, value] : additions)
            entries.push_back(name + "=" + value);
        return entries;
    }

    // Rejects truncated sequences, bad continuation bytes, overlong forms, surrogates and code
    // points above U+10FFFF.
    bool is_well_formed_utf8(std::string_view text)
    {
        size_t i = 0;
        while (i < text.size()) {
            auto byte = static_cast<unsigned char>(text[i]);
            size_t length;
            char32_t code;
            if (byte < 0x80) {
                ++i;
                continue;
            } else if ((byte & 0xE0) == 0xC0) {
                length = 2;
                code = byte & 0x1F;
            } else if ((byte & 0xF0) == 0xE0) {
                length = 3;
                code = byte & 0x0F;
            } else if ((byte & 0xF8) == 0xF0) {
                length = 4;
                code = byte & 0x07;
            } else {
                return false;
            }
            if (i + length > text.size())
                return false;
            for (size_t k = 1; k < length; ++k) {
                auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80)
                    return false;
                code = (code << 6) | (next & 0x3F);
            }
            // Example: C0 80 encodes 0 in two bytes, below 0x80, so it is overlong.
            bool overlong
                = (length == 2 && code < 0x80) || (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
            if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return false;
            i += length;
        }
        return true;
    }

    // A signal death maps to 128 plus the signal, e.g. SIGKILL (9) gives 137; any other status
    // gives 1.
    int exit_code_of(int status)
    {
        if (WIFEXITED(status))
            return WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            return 128 + WTERMSIG(status);
        return 1;
    }

}

std::expected<ChildProcess, std::error_code> spawn_process(ProcessSpec const& command)
{
    ignore_broken_pipe_signal();

    // On a failure the ends already opened are closed by their UniqueFd.
    auto in = open_stream(command.stdin_mode, true);
    if (!in)
        return std::unexpected(in.error());
    auto out = open_stream(command.stdout_mode, false);
    if (!out)
        return std::unexpected(out.error());
    auto err = open_stream(command.stderr_mode, false);
    if (!err)
        return std::unexpected(err.error());

    SpawnActions actions;
    if (in->child.valid())
        actions.note(posix_spawn_file_actions_adddup2(actions.get(), in->child.get(), STDIN_FILENO));
    if (out->child.valid())
        actions.note(posix_spawn_file_actions_adddup2(actions.get(), out->child.get(), STDOUT_FILENO));
    if (err->child.valid())
        actions.note(posix_spawn_file_actions_adddup2(actions.get(), err->child.get(), STDERR_FILENO));
    if (actions.error() != 0)
        return std::unexpected(std::error_code(actions.error(), std::system_category()));

    SpawnAttributes attributes;
    // SETSIGDEF restores SIGPIPE's default in the child, undoing the parent's ignore; the empty
    // mask unblocks every signal.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigdefault(attributes.get(), &defaults);
    posix_spawnattr_setsigmask(attributes.get(), &mask);
    // Process group 0 makes the child the leader of a new group with its own pid as id, which lets
    // kill() signal the whole group.
    posix_spawnattr_setpgroup(attributes.get(), 0);
    posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::string program = command.program.string();
    std::vector<std::string> arg_texts;
    // argv[0] is the program exactly as given.
    arg_texts.push_back(program);
    arg_texts.insert(arg_texts.end(), command.args.begin(), command.args.end());
    // argv and envp point into the strings of arg_texts and env_texts, which stay alive until
    // after the spawn call.
    std::vector<char*> argv;
    for (auto& arg : arg_texts)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    auto env_texts = child_environment(command.env);
    std::vector<char*> envp;
    for (auto& entry : env_texts)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    // A name without '/' is looked up on the search path; one with '/' is used as a path.
    bool search_path = program.find('/') == std::string::npos;
    int error = search_path
        ? posix_spawnp(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), envp.data())
        : posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), envp.data());
    if (error != 0)
        return std::unexpected(std::error_code(error, std::system_category()));

    // Only the parent ends move here; the child ends close when in, out and err go out of scope,
    // so a parent reading a pipe sees end of input once the child and its descendants close
    // theirs.
    ChildProcess child;
    child.m_pid = pid;
    child.m_stdin = std::move(in->parent);
    child.m_stdout = std::move(out->parent);
    child.m_stderr = std::move(err->parent);
    return child;
}

std::expected<std::optional<int>, std::error_code> ChildProcess::try_wait()
{
    // Once reaped, the cached code is returned; waiting again could hit another process that
    // reused the pid.
    if (m_exit_code)
        return m_exit_code;
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(m_pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result < 0)
        return std::unexpected(last_error());
    // 0 means the child is still running, reported as an empty optional.
    if (result == 0)
        return std::optional<int> {};
    m_exit_code = exit_code_of(status);
    return m_exit_code;
}

std::expected<int, std::error_code> ChildProcess::wait()
{
    if (m_exit_code)
        return *m_exit_code;
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(m_pid, &status, 0);
    } while (result < 0 && errno == EINTR);
    if (result < 0)
        return std::unexpected(last_error());
    m_exit_code = exit_code_of(status);
    return *m_exit_code;
}

std::error_code ChildProcess::kill()
{
    // A reaped child is never signalled, as its pid may already belong to another process.
    if (m_exit_code || m_pid <= 0)
        return {};
    // The negative pid signals the child's whole group; ESRCH means it is already gone and counts
    // as success.
    if (::kill(-m_pid, SIGKILL) == 0 || errno == ESRCH)
        return {};
    return last_error();
}

std::error_code write_all(int fd, std::string_view bytes)
{
    ignore_broken_pipe_signal();
    // Loops over partial writes and EINTR; any other error, including EAGAIN on a non-blocking
    // descriptor, ends the write with that error.
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return last_error();
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

// Blocks until end of input or a read error, both of which end quietly. Lines are split on '\n',
// lose one trailing '\r', and are dropped when not well-formed UTF-8; a last line without '\n' is
// still delivered.
void read_lines(int fd, std::function<void(std::string_view)> const& on_line)
{
    std::string pending;
    char buffer[65536];
    auto deliver = [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (is_well_formed_utf8(line))
            on_line(line);
    };
    while (true) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(count));
        size_t start = 0;
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
            deliver(std::string_view(pending).substr(start, end - start));
        // Only whole lines are removed, so a line longer than one read builds up across reads.
        pending.erase(0, start);
    }
    if (!pending.empty())
        deliver(pending);
}

std::string error_text(std::error_code const& error)
{
    return error.message();
}

}
