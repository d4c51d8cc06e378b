// The JSON reader. The first byte picks the options: bit 0 refuses duplicate keys, bit 1
// sets a small nesting limit (the byte's upper six bits). The rest is the document. The
// reader builds its own document from the library's events, so the library's own reader
// is the reference: both read the same document, and a refusal of ours that the library
// accepts must be the nesting limit or a duplicate key.

#include "fuzz_check.hpp"

#include "json/json.hpp"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    JsonReadOptions options;
    options.reject_duplicate_keys = data[0] & 1;
    if (data[0] & 2)
        options.max_depth = data[0] >> 2;
    auto text = fuzz::as_text(data + 1, size - 1);

    auto parsed = parse_json(text, options);
    auto reference = Json::parse(text, nullptr, /* allow_exceptions */ false);
    if (!parsed) {
        bool const limited = parsed.error().starts_with("nesting deeper than")
            || (options.reject_duplicate_keys && parsed.error().starts_with("duplicate key"));
        fuzz::require(reference.is_discarded() || limited, "only the options refuse what the library reads");
    } else {
        fuzz::require(!reference.is_discarded() && *parsed == reference, "the same document as the library's");
        auto compact = parse_json(to_compact_json(*parsed), options);
        fuzz::require(compact && *compact == *parsed, "compact JSON reads back the same");
        auto pretty = parse_json(to_pretty_json(*parsed), options);
        fuzz::require(pretty && *pretty == *parsed, "pretty JSON reads back the same");
    }

    // Any bytes as a text value: the dump never throws and is always UTF-8.
    auto dumped = to_compact_json(Json(std::string(text)));
    fuzz::require(!dumped.empty(), "a text value dumps");
    fuzz::require_utf8(dumped, "a dump is UTF-8");
    fuzz::require(skip_byte_order_marks(text).size() <= text.size(), "skipping marks only shortens");
    return 0;
}
