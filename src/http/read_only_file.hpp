#pragma once

// A stored file opened for reading at offsets, as file answers read it.

#include "error/app_error.hpp"
#include "platform/process.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace morvane {

class ReadOnlyFile {
public:
    static Result<ReadOnlyFile> open(std::filesystem::path const& path);

    Result<uint64_t> current_size() const;

    // Fills `buffer` from `offset`; fewer bytes only where the file ends.
    Result<std::size_t> read_into(uint64_t offset, std::span<char> buffer) const;

    // Up to `count` bytes from `offset`; fewer only where the file ends.
    Result<std::string> read_at(uint64_t offset, uint64_t count) const;

private:
    explicit ReadOnlyFile(UniqueFd fd) : m_fd(std::move(fd)) { }

    UniqueFd m_fd;
};

}
