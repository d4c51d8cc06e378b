#pragma once

// One program per data folder: the first start holds a lock on a file there for as long as
// it runs and listens on a named pipe beside it; a later start finds the lock taken and
// writes a wake-up into the pipe, which asks the running program to show its window. Both
// are the system's own: no session bus, no socket, and the lock goes with its process
// however it ends.

#include "platform/process.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace morvane {

// Held for the life of the process; dropping it releases the lock.
class InstanceLock {
public:
    InstanceLock(UniqueFd lock, UniqueFd wake) : m_lock(std::move(lock)), m_wake(std::move(wake)) { }

    // Readable once a later start has asked for the window; never blocks.
    int wake_fd() const { return m_wake.get(); }
    // Empties the pipe, so that any number of requests wake the program once: none when there
    // was none, else the activation token of the latest (empty when it brought none).
    std::optional<std::string> take_wake_up();

private:
    UniqueFd m_lock;
    UniqueFd m_wake;
};

struct RunningInstance {
    std::filesystem::path wake; // the running program's pipe
};

using InstanceClaim = std::variant<InstanceLock, RunningInstance>;

// Takes the lock of the folder (which must exist), writes this process's id into the lock
// file for whoever looks, and opens the wake-up pipe; or finds the lock held by another
// program. A second start only opens the lock file: it writes nothing.
std::expected<InstanceClaim, std::error_code> claim_instance(std::filesystem::path const& folder);

// Asks the running program to show its window, handing it the activation token that the
// desktop gave this start (XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID), if any, so that the
// window manager lets it take the focus. Fails when nothing listens yet (a program still
// starting, whose window is about to come) or the pipe is gone.
std::error_code wake_instance(RunningInstance const& running, std::string_view activation_token = {});

// What may pass as a token: 1 to 255 printable ASCII characters, no blank.
bool is_activation_token(std::string_view text);

}
