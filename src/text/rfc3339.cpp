/*
 * Writes system-clock times as UTC RFC 3339 text with milliseconds, and reads such text back into
 * milliseconds since the epoch. parse_rfc3339_millis walks the text once with a Reader cursor and
 * checks each field's range as it reads it. It then turns the civil date into a day count with
 * days_from_civil and adds the time of day, the fraction and the negated offset. Only a four-digit
 * year is accepted, so parsed dates lie in years 0000 to 9999.
 */
#include "text/rfc3339.hpp"

#include <cstdio>

namespace morvane {

std::string format_timestamp(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    auto const ms = floor<milliseconds>(time);
    // Flooring to days as well keeps the time of day in [0, 24h) for instants before 1970, so
    // hh_mm_ss never gets a negative duration.
    auto const day = floor<days>(ms);
    year_month_day const date { day };
    hh_mm_ss const clock { ms - day };
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
        static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()),
        static_cast<int>(clock.subseconds().count()));
    return text;
}

namespace {

    struct Reader {
        std::string_view text;
        std::size_t position { 0 };

        // Reads exactly count decimal digits; on short text or any non-digit it returns none and
        // leaves position unmoved, so the caller can try another form.
        std::optional<int> digits(std::size_t count)
        {
            if (position + count > text.size())
                return std::nullopt;
            int value = 0;
            for (std::size_t i = 0; i < count; ++i) {
                char const c = text[position + i];
                if (c < '0' || c > '9')
                    return std::nullopt;
                value = value * 10 + (c - '0');
            }
            position += count;
            return value;
        }

        bool take(char expected)
        {
            if (position < text.size() && text[position] == expected) {
                ++position;
                return true;
            }
            return false;
        }

        bool take_any(std::string_view choices)
        {
            if (position < text.size() && choices.find(text[position]) != std::string_view::npos) {
                ++position;
                return true;
            }
            return false;
        }
    };

    bool is_leap(int year)
    {
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    }

    int days_in_month(int year, int month)
    {
        static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        // Callers check that month is 1 to 12 first; the table is indexed from zero.
        return month == 2 && is_leap(year) ? 29 : days[month - 1];
    }

    // Days since 1970-01-01 of a proleptic Gregorian date.
    int64_t days_from_civil(int64_t year, unsigned month, unsigned day)
    {
        // Counts years from March so the leap day falls at the end; for 1970-01-01 the year
        // becomes 1969, the era 4, year_of_era 369, day_of_year 306 and day_of_era 135080, and 4 *
        // 146097 + 135080 - 719468 is 0.
        year -= month <= 2;
        // Rounds the era down for negative years, where plain division would round towards zero.
        int64_t const era = (year >= 0 ? year : year - 399) / 400;
        auto const year_of_era = static_cast<unsigned>(year - era * 400);
        unsigned const day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
        unsigned const day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
        return era * 146097 + static_cast<int64_t>(day_of_era) - 719468;
    }

}

std::optional<int64_t> parse_rfc3339_millis(std::string_view text)
{
    Reader reader { text };
    auto const year = reader.digits(4);
    if (!year || !reader.take('-'))
        return std::nullopt;
    auto const month = reader.digits(2);
    if (!month || *month < 1 || *month > 12 || !reader.take('-'))
        return std::nullopt;
    auto const day = reader.digits(2);
    // The day is checked against the real month length, so 2023-02-29 fails while 2024-02-29
    // passes; the separator may be T, t or a space.
    if (!day || *day < 1 || *day > days_in_month(*year, *month) || !reader.take_any("Tt "))
        return std::nullopt;
    auto const hour = reader.digits(2);
    if (!hour || *hour > 23 || !reader.take(':'))
        return std::nullopt;
    auto const minute = reader.digits(2);
    if (!minute || *minute > 59 || !reader.take(':'))
        return std::nullopt;
    auto const second = reader.digits(2);
    if (!second || *second > 60) // 60: a leap second
        return std::nullopt;

    int64_t millis = 0;
    if (reader.take('.')) {
        int64_t scale = 100;
        std::size_t count = 0;
        // Each digit weighs a tenth of the one before: .678 gives 600 + 70 + 8. From the fourth
        // digit on, scale is 0, so .6789 still gives 678 and the extra digits are only consumed.
        while (auto const digit = reader.digits(1)) {
            millis += *digit * scale;
            scale /= 10;
            ++count;
        }
        if (count == 0)
            return std::nullopt;
    }

    int64_t offset_minutes = 0;
    if (!reader.take_any("Zz")) {
        bool const negative = reader.take('-');
        if (!negative && !reader.take('+'))
            return std::nullopt;
        auto const offset_hour = reader.digits(2);
        if (!offset_hour || *offset_hour > 23 || !reader.take(':'))
            return std::nullopt;
        auto const offset_minute = reader.digits(2);
        if (!offset_minute || *offset_minute > 59)
            return std::nullopt;
        // A positive offset means local time is ahead of UTC, so it is subtracted below: 03:04 at
        // +02:00 becomes 01:04Z.
        offset_minutes = (negative ? -1 : 1) * (*offset_hour * 60 + *offset_minute);
    }
    // Any text left after the offset rejects the whole input.
    if (reader.position != text.size())
        return std::nullopt;

    int64_t const days = days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
    int64_t const seconds = days * 86400 + *hour * 3600 + *minute * 60 + *second - offset_minutes * 60;
    return seconds * 1000 + millis;
}

}
