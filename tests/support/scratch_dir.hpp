#pragma once

// A fresh folder under the system's temporary folder, removed with everything in it.

#include <filesystem>
#include <string_view>

namespace morvane::testing {

class ScratchDir {
public:
    explicit ScratchDir(std::string_view tag = "test");
    ScratchDir(ScratchDir const&) = delete;
    ScratchDir& operator=(ScratchDir const&) = delete;
    ~ScratchDir();

    std::filesystem::path const& path() const { return m_path; }
    std::filesystem::path operator/(std::filesystem::path const& child) const { return m_path / child; }

private:
    std::filesystem::path m_path;
};

// Whole-file helpers for fixtures.
void write_bytes(std::filesystem::path const& path, std::string_view bytes);
std::string read_bytes(std::filesystem::path const& path);

}
