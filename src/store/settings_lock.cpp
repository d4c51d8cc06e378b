#include "store/settings_lock.hpp"

#include <memory>
#include <string>
#include <unordered_map>

namespace morvane {

std::unique_lock<std::recursive_mutex> lock_settings_file(std::filesystem::path const& settings_path)
{
    static std::mutex table_lock;
    // Entries are never removed: one small mutex per settings file the process has touched.
    static std::unordered_map<std::string, std::unique_ptr<std::recursive_mutex>> locks;
    std::recursive_mutex* lock;
    {
        std::lock_guard guard(table_lock);
        auto& slot = locks[settings_path.lexically_normal().string()];
        if (!slot)
            slot = std::make_unique<std::recursive_mutex>();
        lock = slot.get();
    }
    return std::unique_lock(*lock);
}

}
