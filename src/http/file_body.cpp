/*
 * Opens a file once, records its size at that moment, and serves reads by offset that are bounded
 * by that size.
 */
#include "http/file_body.hpp"

namespace morvane {

Result<FileBody> FileBody::open(std::filesystem::path const& path)
{
    auto file = TRY(ReadOnlyFile::open(path));
    auto size = TRY(file.current_size());
    return FileBody(std::make_shared<ReadOnlyFile const>(std::move(file)), size);
}

Result<std::size_t> FileBody::read_at(uint64_t offset, std::span<char> buffer) const
{
    if (offset >= m_size)
        return 0;
    // Reads are capped at the recorded size, so a file that has grown since it was opened never
    // adds bytes past that size.
    auto const wanted = std::min<uint64_t>(buffer.size(), m_size - offset);
    auto const got = TRY(m_file->read_into(offset, buffer.first(wanted)));
    if (got < wanted) {
        return std::unexpected(AppError::internal(
            "the file ended after " + std::to_string(offset + got) + " of its " + std::to_string(m_size) + " bytes"));
    }
    return got;
}

}
