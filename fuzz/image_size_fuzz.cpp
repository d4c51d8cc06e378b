// A picture's width and height read from the start of its file.

#include "files/image_size.hpp"
#include "fuzz_check.hpp"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    image_size_from_header(fuzz::as_text(data, size));
    return 0;
}
