#pragma once

// What happens to the files of one folder, from the kernel's own notifications: a test can
// tell how often a request opened a file or put a new one in its place.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::testing {

class FolderEvents {
public:
    explicit FolderEvents(std::filesystem::path const& folder);
    FolderEvents(FolderEvents const&) = delete;
    FolderEvents& operator=(FolderEvents const&) = delete;
    ~FolderEvents();

    // Counted since the watch began or the last forget(). The kernel queues an event before
    // the call that caused it returns, so nothing is missed once that call is done.
    std::size_t opens(std::string_view name);
    std::size_t replacements(std::string_view name); // renames onto the name
    void forget();

private:
    struct Event {
        uint32_t mask;
        std::string name;
    };
    std::size_t count(uint32_t mask, std::string_view name);

    int m_fd { -1 };
    std::vector<Event> m_events;
};

}
