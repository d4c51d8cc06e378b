// The Range header judged against a file size: the input's first eight bytes are the size,
// the rest is the header (absent when the input is shorter than the size).

#include "fuzz_check.hpp"
#include "http/byte_range.hpp"

#include <cstring>

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    uint64_t file_size = 0;
    std::optional<std::string_view> header;
    if (size >= sizeof file_size) {
        std::memcpy(&file_size, data, sizeof file_size);
        header = fuzz::as_text(data + sizeof file_size, size - sizeof file_size);
    }

    auto choice = choose_byte_range(header, file_size);
    if (auto const* range = std::get_if<ByteRange>(&choice)) {
        fuzz::require(range->start <= range->end, "a range starts before it ends");
        fuzz::require(range->end < file_size, "a range ends inside the file");
    }
    if (file_size == 0)
        fuzz::require(std::holds_alternative<WholeFile>(choice), "an empty file is sent whole");
    return 0;
}
