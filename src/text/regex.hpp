#pragma once

// Built-in regular expressions on PCRE2 with Unicode semantics: UTF, UCP, `$` only at the
// very end, LF as the only line end, JIT where the platform has it, and match limits.
// Ill-formed UTF-8 in a subject never matches a pattern character and is no error.
//
// Patterns are meant to be compiled once, as function-local statics (thread-safe one-time
// initialisation), and then shared read-only: matching keeps no state in the pattern.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace morvane {

// The word characters of our patterns: letters, combining marks, decimal digits of any
// script, connector punctuation and the join controls. PCRE2's own \w leaves out the marks,
// so a stressed word such as "за́мок" would split in two.
inline constexpr std::string_view regex_word_class = "[\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\p{Join_Control}]";

// The pattern with \w, \W, \b and \B rewritten on `regex_word_class`; \w inside a bracket
// class becomes that class's members. Everything else is left as written.
std::string with_unicode_words(std::string_view pattern);

class RegexMatch {
public:
    RegexMatch(std::string_view subject, std::vector<std::size_t> offsets);

    // Byte offsets of the whole match in the subject.
    std::size_t start() const { return m_offsets[0]; }
    std::size_t end() const { return m_offsets[1]; }
    std::string_view text() const { return m_subject.substr(start(), end() - start()); }

    // A capture group, or none when the group took no part in the match.
    std::optional<std::string_view> group(std::size_t index) const;

private:
    std::string_view m_subject;
    std::vector<std::size_t> m_offsets;
};

class Regex {
public:
    // A built-in pattern that does not compile is a fault of the build: this aborts with the
    // pattern and PCRE2's message. The pattern is taken as written (see `with_unicode_words`).
    explicit Regex(std::string_view pattern);
    ~Regex();
    Regex(Regex const&) = delete;
    Regex& operator=(Regex const&) = delete;

    // The leftmost match at or after byte offset `start`. A search that runs into the match
    // limits counts as no match.
    std::optional<RegexMatch> find(std::string_view subject, std::size_t start = 0) const;

    bool is_match(std::string_view subject) const { return find(subject).has_value(); }

    // Every non-overlapping match, left to right; an empty match moves on by one character.
    template<typename Callback>
    void for_each_match(std::string_view subject, Callback&& callback) const
    {
        std::size_t position = 0;
        while (position <= subject.size()) {
            auto match = find(subject, position);
            if (!match)
                return;
            callback(*match);
            position = match->end() > match->start() ? match->end() : next_character(subject, match->end());
        }
    }

private:
    static std::size_t next_character(std::string_view subject, std::size_t offset);

    pcre2_real_code_8* m_code { nullptr };
};

}
