// The start of a WAV file judged for 16-bit PCM.

#include "files/wav_header.hpp"
#include "fuzz_check.hpp"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    auto head = fuzz::as_text(data, size);
    if (is_pcm16_wav_header(head))
        fuzz::require(head.starts_with("RIFF") && head.substr(8, 4) == "WAVE", "only a RIFF WAVE file is PCM");
    return 0;
}
