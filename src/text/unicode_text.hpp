#pragma once

// Unicode-aware text rules shared by names, forms and lists: white space, full
// lower-casing and counting in code points (never bytes or UTF-16 units).

#include <cstddef>
#include <string>
#include <string_view>

namespace morvane {

// The Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// Removes Unicode white space at both ends.
std::string_view trim_unicode(std::string_view text);

// Full Unicode lower-case mapping (one character may become several), locale-neutral.
std::string lower_case_full(std::string_view text);

// Number of code points; an ill-formed byte counts as one.
std::size_t count_code_points(std::string_view text);

// The first `count` code points (the whole text when it is shorter).
std::string_view first_code_points(std::string_view text, std::size_t count);

// The longest prefix of at most `max_bytes` bytes that ends at a character boundary.
std::string_view cut_at_char_boundary(std::string_view text, std::size_t max_bytes);

// Every CR LF pair made a single LF.
std::string crlf_to_lf(std::string_view text);

}
