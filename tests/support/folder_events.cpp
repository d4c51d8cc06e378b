/*
 * Counts kernel inotify events on one folder for tests. The constructor starts a non-blocking
 * watch for opens, closes and renames into the folder. Each query first drains every queued event
 * into m_events, then counts the matches by kind and name, so counts accumulate until forget
 * drains and clears them.
 */
#include "support/folder_events.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <sys/inotify.h>
#include <unistd.h>

namespace morvane::testing {

FolderEvents::FolderEvents(std::filesystem::path const& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    // The kernel merges an event into an identical one still queued; the closes between
    // two opens of one file keep each open apart.
    if (m_fd < 0 || ::inotify_add_watch(m_fd, folder.c_str(), IN_OPEN | IN_CLOSE | IN_MOVED_TO) < 0)
        throw std::runtime_error("cannot watch " + folder.string() + ": " + std::strerror(errno));
}

FolderEvents::~FolderEvents()
{
    ::close(m_fd);
}

std::size_t FolderEvents::opens(std::string_view name)
{
    return count(IN_OPEN, name);
}

std::size_t FolderEvents::replacements(std::string_view name)
{
    return count(IN_MOVED_TO, name);
}

void FolderEvents::forget()
{
    // Mask 0 matches nothing, so this call only drains the queue so that those events are cleared
    // too.
    count(0, {});
    m_events.clear();
}

std::size_t FolderEvents::count(uint32_t mask, std::string_view name)
{
    alignas(inotify_event) char buffer[65536];
    while (true) {
        // The descriptor is non-blocking, so read returns below one once the queue is empty, which
        // ends the loop.
        auto const got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (char const* at = buffer; at < buffer + got;) {
            auto const* event = reinterpret_cast<inotify_event const*>(at);
            // An overflowed queue has lost events, so any count taken from it would be too low.
            if (event->mask & IN_Q_OVERFLOW)
                throw std::runtime_error("too many file events to count");
            m_events.push_back({ event->mask, event->len ? std::string(event->name) : std::string() });
            // len covers the name and its padding, so stepping by the header size plus len reaches
            // the next record.
            at += sizeof(inotify_event) + event->len;
        }
    }
    return static_cast<std::size_t>(
        std::ranges::count_if(m_events, [&](Event const& event) { return (event.mask & mask) && event.name == name; }));
}

}
