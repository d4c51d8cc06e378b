#pragma once

// The body of a whole-file answer: the file stays open and is read in pieces while the
// answer goes out, so an answer never holds a file whole in memory.

#include "error/app_error.hpp"
#include "http/read_only_file.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace morvane {

class FileBody {
public:
    // Opens the file and takes its length, the length that the answer promises.
    static Result<FileBody> open(std::filesystem::path const& path);

    uint64_t size() const { return m_size; }

    // Fills `buffer` from `offset` up to the promised length: fewer bytes only there, none
    // past it. A file that ends before that length fails the read, so an answer never
    // passes a shortened file off as the whole one.
    Result<std::size_t> read_at(uint64_t offset, std::span<char> buffer) const;

private:
    FileBody(std::shared_ptr<ReadOnlyFile const> file, uint64_t size) : m_file(std::move(file)), m_size(size) { }

    // Shared by copies of the answer; reads by offset need no cursor of their own.
    std::shared_ptr<ReadOnlyFile const> m_file;
    uint64_t m_size { 0 };
};

}
