/*
 * Makes a uniquely named folder under the system temp folder, named from a tag, and removes it and
 * everything in it on destruction.
 */
#include "support/scratch_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace morvane::testing {

ScratchDir::ScratchDir(std::string_view tag)
{
    std::string pattern
        = (std::filesystem::temp_directory_path() / ("morvane-" + std::string(tag) + "-XXXXXX")).string();
    // `mkdtemp` swaps the trailing XXXXXX for unique characters in place and creates the folder.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

ScratchDir::~ScratchDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void write_bytes(std::filesystem::path const& path, std::string_view bytes)
{
    // Truncates, so any earlier content is replaced whole.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_bytes(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

}
