// config.json's text form: whatever is read back is written and read again unchanged, and
// leading byte-order marks change nothing.

#include "config/config_format.hpp"
#include "fuzz_check.hpp"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    auto text = fuzz::as_text(data, size);
    auto config = parse_config_text(text);

    auto with_mark = parse_config_text("\xEF\xBB\xBF" + std::string(text));
    fuzz::require(with_mark == config, "a byte-order mark changes nothing");

    if (!config)
        return 0;
    auto again = parse_config_text(to_pretty_json(config_to_json(*config)));
    fuzz::require(again == config, "a written config reads back the same");
    return 0;
}
