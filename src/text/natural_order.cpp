/*
 * Orders names case-insensitively, with runs of ASCII digits compared by numeric value.
 * `natural_cmp` takes a fast path when both texts are pure ASCII, lowering each byte as it
 * compares. Otherwise it lower-cases both texts with `lower_case_full` first. `natural_cmp_folded`
 * expects texts already passed through `fold_for_natural_order`. All three comparisons share
 * `compare_lowered`.
 */
#include "text/natural_order.hpp"

#include "text/ascii_case.hpp"
#include "text/unicode_text.hpp"

#include <string>

namespace morvane {

namespace {

    bool is_digit(char c)
    {
        return c >= '0' && c <= '9';
    }

    bool is_ascii(std::string_view text)
    {
        for (char c : text)
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        return true;
    }

    std::weak_ordering to_weak(std::strong_ordering order)
    {
        if (order < 0)
            return std::weak_ordering::less;
        if (order > 0)
            return std::weak_ordering::greater;
        return std::weak_ordering::equivalent;
    }

    // Walks two already lower-cased texts (`fold` finishes the lower-casing of ASCII ones).
    // Lower-cased UTF-8 compares byte by byte as its code points do, and digits never occur
    // inside a multi-byte character, so no decoding is needed.
    template<typename Fold>
    std::weak_ordering compare_lowered(std::string_view a, std::string_view b, Fold fold)
    {
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < a.size() && j < b.size()) {
            // With leading zeros skipped, a longer remaining run is the larger number, and equal
            // lengths compare as text. "file9" is before "file10" because the runs have lengths 1
            // and 2. "a007" and "a7" are equivalent, which is why the result is a weak ordering.
            if (is_digit(a[i]) && is_digit(b[j])) {
                std::size_t a_end = i;
                while (a_end < a.size() && is_digit(a[a_end]))
                    ++a_end;
                std::size_t b_end = j;
                while (b_end < b.size() && is_digit(b[b_end]))
                    ++b_end;
                while (i < a_end && a[i] == '0')
                    ++i;
                while (j < b_end && b[j] == '0')
                    ++j;
                if (a_end - i != b_end - j)
                    return to_weak((a_end - i) <=> (b_end - j));
                if (auto const digits = a.substr(i, a_end - i) <=> b.substr(j, b_end - j); digits != 0)
                    return to_weak(digits);
                i = a_end;
                j = b_end;
                continue;
            }
            auto const x = static_cast<unsigned char>(fold(a[i]));
            auto const y = static_cast<unsigned char>(fold(b[j]));
            if (x != y)
                return to_weak(x <=> y);
            ++i;
            ++j;
        }
        // When one text runs out, the one with characters left is greater, so "a" comes before
        // "ab".
        return to_weak((a.size() - i) <=> (b.size() - j));
    }

}

std::string fold_for_natural_order(std::string_view text)
{
    return lower_case_full(text);
}

std::weak_ordering natural_cmp_folded(std::string_view a, std::string_view b)
{
    return compare_lowered(a, b, [](char c) { return c; });
}

std::weak_ordering natural_cmp(std::string_view a, std::string_view b)
{
    // The fast path avoids allocating lowered copies for the common ASCII case.
    if (is_ascii(a) && is_ascii(b))
        return compare_lowered(a, b, [](char c) { return ascii_lower(c); });
    std::string const lowered_a = lower_case_full(a);
    std::string const lowered_b = lower_case_full(b);
    return compare_lowered(lowered_a, lowered_b, [](char c) { return c; });
}

}
