// Wraps PCRE2's 8-bit API. `Regex` compiles a pattern once with Unicode flags, aborts on a pattern
// that does not compile, and tries JIT. `find` matches with one shared context that carries the
// limits and with fresh match data on each call, so one `Regex` can be used from many threads. The
// offsets are copied into a `RegexMatch`, which views the subject, so the subject must outlive the
// match. `with_unicode_words` is a text rewrite applied to a pattern before it is compiled.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "text/regex.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <pcre2.h>

namespace morvane {

namespace {

    // The members have no brackets so they can be spliced into a bracket class that is already
    // open.
    constexpr std::string_view word_members = "\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\p{Join_Control}";

    // Generous for real answers, yet a runaway search ends instead of hanging a request.
    constexpr uint32_t match_limit = 50'000'000;
    constexpr uint32_t depth_limit = 100'000;

    [[noreturn]] void fail_build(std::string_view pattern, std::string_view why)
    {
        std::fprintf(stderr, "built-in regular expression %.*s: %.*s\n", static_cast<int>(pattern.size()),
            pattern.data(), static_cast<int>(why.size()), why.data());
        std::abort();
    }

    struct MatchContext {
        pcre2_match_context* context;

        MatchContext() : context(pcre2_match_context_create(nullptr))
        {
            pcre2_set_match_limit(context, match_limit);
            pcre2_set_depth_limit(context, depth_limit);
        }
        ~MatchContext() { pcre2_match_context_free(context); }
    };

    // Read-only once made, so every thread shares it.
    pcre2_match_context* shared_match_context()
    {
        // A function-local static, so it is created once even when several threads call this
        // first.
        static MatchContext const context;
        return context.context;
    }

    struct MatchDataDeleter {
        void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
    };

}

// Scans the pattern once and tracks whether it is inside a bracket class, since `\w` there must
// become bare members rather than a nested class.
std::string with_unicode_words(std::string_view pattern)
{
    std::string const word(regex_word_class);
    std::string const not_word = "[^" + std::string(word_members) + "]";
    std::string out;
    out.reserve(pattern.size() + 64);
    bool in_class = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char const c = pattern[i];
        // A backslash at the very end is not rewritten and is copied as an ordinary character.
        if (c == '\\' && i + 1 < pattern.size()) {
            char const next = pattern[++i];
            if (next == 'Q') {
                auto const end = pattern.find("\\E", i + 1);
                // Without `\E`, the quoted text runs to the end of the pattern and is copied
                // whole.
                auto const stop = end == std::string_view::npos ? pattern.size() : end + 2;
                out.append(pattern.substr(i - 1, stop - (i - 1)));
                i = stop - 1;
                continue;
            }
            if (in_class) {
                if (next == 'w')
                    out += word_members;
                else if (next == 'W')
                    fail_build(pattern, "\\W inside a bracket class has no Unicode-word form");
                else
                    out.append({ c, next });
                continue;
            }
            switch (next) {
            case 'w':
                out += word;
                break;
            case 'W':
                out += not_word;
                break;
            case 'b':
                // A boundary means a word character on exactly one side: before but not after, or
                // after but not before.
                out += "(?:(?<=" + word + ")(?!" + word + ")|(?<!" + word + ")(?=" + word + "))";
                break;
            case 'B':
                out += "(?:(?<=" + word + ")(?=" + word + ")|(?<!" + word + ")(?!" + word + "))";
                break;
            default:
                out.append({ c, next });
            }
            continue;
        }
        // For example, "[]a]" keeps its first "]" as a member, and "[^]a]" does the same after the
        // caret.
        if (!in_class && c == '[') {
            in_class = true;
            out += c;
            // A "]" right after "[" or "[^" is a member, not the end of the class.
            if (i + 1 < pattern.size() && pattern[i + 1] == '^')
                out += pattern[++i];
            if (i + 1 < pattern.size() && pattern[i + 1] == ']')
                out += pattern[++i];
            continue;
        }
        // A POSIX class such as "[:alpha:]" is copied whole, so its "]" does not end the outer
        // class.
        if (in_class && c == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
            auto const end = pattern.find(":]", i + 2);
            auto const stop = end == std::string_view::npos ? pattern.size() : end + 2;
            out.append(pattern.substr(i, stop - i));
            i = stop - 1;
            continue;
        }
        if (in_class && c == ']')
            in_class = false;
        out += c;
    }
    return out;
}

RegexMatch::RegexMatch(std::string_view subject, std::vector<std::size_t> offsets)
    : m_subject(subject)
    , m_offsets(std::move(offsets))
{
}

std::optional<std::string_view> RegexMatch::group(std::size_t index) const
{
    // Groups beyond the offset vector, or unset ones, give none.
    if (2 * index + 1 >= m_offsets.size() || m_offsets[2 * index] == PCRE2_UNSET)
        return std::nullopt;
    return m_subject.substr(m_offsets[2 * index], m_offsets[2 * index + 1] - m_offsets[2 * index]);
}

Regex::Regex(std::string_view pattern)
{
    std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
        pcre2_compile_context_create(nullptr), &pcre2_compile_context_free);
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    // With UCP, `\d` and the POSIX classes follow Unicode properties. `PCRE2_MATCH_INVALID_UTF`
    // lets bad UTF-8 subjects be searched instead of failing.
    m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
        PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_INVALID_UTF, &error, &error_offset, context.get());
    if (!m_code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        fail_build(pattern, reinterpret_cast<char const*>(message));
    }
    // Without JIT (an unsupported platform) the interpreter gives the same answers.
    pcre2_jit_compile(m_code, PCRE2_JIT_COMPLETE);
}

Regex::~Regex()
{
    pcre2_code_free(m_code);
}

std::optional<RegexMatch> Regex::find(std::string_view subject, std::size_t start) const
{
    // A start past the end gives no match instead of passing a bad offset to PCRE2.
    if (start > subject.size())
        return std::nullopt;
    // Sized for the pattern's groups and made per call, so nothing mutable is shared between
    // threads.
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(pcre2_match_data_create_from_pattern(m_code, nullptr));
    int const result = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0,
        data.get(), shared_match_context());
    // Negative results, including a search stopped by the limits, count as no match.
    if (result <= 0)
        return std::nullopt;
    auto const* vector = pcre2_get_ovector_pointer(data.get());
    std::vector<std::size_t> offsets(vector, vector + 2 * pcre2_get_ovector_count(data.get()));
    // Groups past the highest one that matched are left unset by PCRE2 but may hold stale values.
    for (std::size_t i = 2 * static_cast<std::size_t>(result); i < offsets.size(); ++i)
        offsets[i] = PCRE2_UNSET;
    return RegexMatch(subject, std::move(offsets));
}

std::size_t Regex::next_character(std::string_view subject, std::size_t offset)
{
    ++offset;
    // Skips UTF-8 continuation bytes (10xxxxxx), so an empty match just before "é", two bytes
    // long, moves on by two bytes and never lands mid-character.
    while (offset < subject.size() && (static_cast<unsigned char>(subject[offset]) & 0xC0) == 0x80)
        ++offset;
    return offset;
}

}
