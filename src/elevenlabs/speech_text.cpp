/*
 * Splits a script into chunks for speech requests. split_speech_text reads the text line by line
 * and treats each trimmed, non-empty line as a paragraph. A paragraph that is too long is broken
 * into sentences, and a sentence that is still too long is broken into words. Each piece goes to
 * push_text_chunk, which adds it to a FillingChunk until the next piece would pass the limit. The
 * local decode_at reads UTF-8 one character at a time, so marks and white space are judged by code
 * point and lengths are counted in characters.
 */
#include "elevenlabs/speech_text.hpp"

#include "text/unicode_text.hpp"

#include <cstdint>

namespace morvane {

namespace {

    struct Decoded {
        char32_t code_point;
        std::size_t size;
    };

    // One character at `at`; an ill-formed byte reads as one character of its own.
    Decoded decode_at(std::string_view text, std::size_t at)
    {
        auto byte = static_cast<uint8_t>(text[at]);
        // The size comes from the lead byte: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3
        // and 11110xxx gives 4. Any other byte, such as a continuation byte, gives 0. For example,
        // 0xE2 >> 4 is 0xE, so its size is 3.
        std::size_t size = byte < 0x80 ? 1
            : (byte >> 5) == 0x6       ? 2
            : (byte >> 4) == 0xE       ? 3
            : (byte >> 3) == 0x1E      ? 4
                                       : 0;
        // A bad lead byte, or a sequence cut off by the end of the text, yields U+FFFD with a size
        // of 1, so every caller's loop still moves forward.
        if (size == 0 || at + size > text.size())
            return { 0xFFFD, 1 };
        if (size == 1)
            return { byte, 1 };
        // Keeps the payload bits of the lead byte. The mask 0x7F >> size is 0x1F for size 2, 0x0F
        // for size 3 and 0x07 for size 4.
        char32_t code_point = byte & (0x7F >> size);
        for (std::size_t i = 1; i < size; ++i) {
            auto next = static_cast<uint8_t>(text[at + i]);
            // Only the lead byte is consumed here, so the following byte gets its own attempt.
            if ((next & 0xC0) != 0x80)
                return { 0xFFFD, 1 };
            // Each continuation byte adds six bits. For E2 82 AC: 0x2, then (0x2 << 6) | 0x02 =
            // 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
            code_point = (code_point << 6) | (next & 0x3F);
        }
        return { code_point, size };
    }

    bool is_sentence_mark(char32_t c)
    {
        return c == U'.' || c == U'!' || c == U'?' || c == U'\u2026';
    }

    template<typename Visit>
    void for_each_word(std::string_view text, Visit visit)
    {
        // word_start is npos between words; otherwise it is the byte offset where the current word
        // began.
        std::size_t at = 0;
        std::size_t word_start = std::string_view::npos;
        while (at < text.size()) {
            auto [c, size] = decode_at(text, at);
            if (is_unicode_white_space(c)) {
                if (word_start != std::string_view::npos) {
                    visit(text.substr(word_start, at - word_start));
                    word_start = std::string_view::npos;
                }
            } else if (word_start == std::string_view::npos) {
                word_start = at;
            }
            at += size;
        }
        // A word that runs to the end of the text has no white space after it, so it is visited
        // here.
        if (word_start != std::string_view::npos)
            visit(text.substr(word_start));
    }

    void push_piece(std::vector<std::string>& chunks, std::string_view piece, char separator, FillingChunk& filling)
    {
        push_text_chunk(speech_chunk_limit, chunks, piece, separator, filling);
    }

}

void push_text_chunk(
    std::size_t limit, std::vector<std::string>& chunks, std::string_view piece, char separator, FillingChunk& filling)
{
    auto piece_length = count_code_points(piece);
    // The +1 counts the separator. With a limit of 10, a filling length of 6 and a 4-character
    // piece, 6 + 1 + 4 = 11 overflows, so the piece starts a new chunk. An empty chunk takes any
    // piece, even one that is over the limit.
    if (filling.length > 0 && filling.length + 1 + piece_length > limit) {
        chunks.push_back(std::move(filling.text));
        filling.text.assign(piece);
        filling.length = piece_length;
        return;
    }
    // No separator is added before the first piece of a chunk.
    if (filling.length > 0) {
        filling.text += separator;
        filling.length += 1;
    }
    filling.text += piece;
    filling.length += piece_length;
}

std::vector<std::string_view> speech_sentences(std::string_view paragraph)
{
    std::vector<std::string_view> sentences;
    // Each cut is trimmed and blank cuts are dropped, so the white space between sentences leaves
    // nothing behind.
    auto keep = [&](std::string_view piece) {
        piece = trim_unicode(piece);
        if (!piece.empty())
            sentences.push_back(piece);
    };
    std::size_t sentence_start = 0;
    std::size_t at = 0;
    while (at < paragraph.size()) {
        auto current = decode_at(paragraph, at);
        at += current.size;
        if (!is_sentence_mark(current.code_point))
            continue;
        // Takes in the whole run of marks, so "?!" or "..." stays with its sentence.
        while (at < paragraph.size()) {
            auto next = decode_at(paragraph, at);
            if (!is_sentence_mark(next.code_point))
                break;
            at += next.size;
        }
        // A cut happens only before white space, so "3.14" stays whole. The white space starts the
        // next sentence and is trimmed away by keep.
        if (at < paragraph.size() && is_unicode_white_space(decode_at(paragraph, at).code_point)) {
            keep(paragraph.substr(sentence_start, at - sentence_start));
            sentence_start = at;
        }
    }
    // Keeps the tail after the last cut, or the whole paragraph when there was no cut.
    keep(paragraph.substr(sentence_start));
    return sentences;
}

std::string_view first_word(std::string_view text)
{
    text = trim_unicode(text);
    // After trimming, scans up to the first white space. A text without white space comes back
    // whole, and an all-blank text comes back empty.
    std::size_t at = 0;
    while (at < text.size()) {
        auto current = decode_at(text, at);
        if (is_unicode_white_space(current.code_point))
            break;
        at += current.size;
    }
    return text.substr(0, at);
}

std::vector<std::string> split_speech_text(std::string_view text)
{
    std::vector<std::string> chunks;
    FillingChunk filling;
    std::size_t line_start = 0;
    // The <= lets the loop read a last line that has no newline. Text ending in '\n' gives a final
    // empty line, which is skipped. Then line_start becomes size + 1 and the loop ends.
    while (line_start <= text.size()) {
        auto line_end = text.find('\n', line_start);
        if (line_end == std::string_view::npos)
            line_end = text.size();
        auto paragraph = trim_unicode(text.substr(line_start, line_end - line_start));
        line_start = line_end + 1;
        if (paragraph.empty())
            continue;
        // A paragraph that fits is joined with '\n', so line breaks survive inside a chunk.
        if (count_code_points(paragraph) <= speech_chunk_limit) {
            push_piece(chunks, paragraph, '\n', filling);
            continue;
        }
        for (auto sentence : speech_sentences(paragraph)) {
            if (count_code_points(sentence) <= speech_chunk_limit)
                push_piece(chunks, sentence, ' ', filling);
            else
                for_each_word(sentence, [&](std::string_view word) { push_piece(chunks, word, ' ', filling); });
        }
    }
    // An empty or all-blank text gives no chunks.
    if (filling.length > 0)
        chunks.push_back(std::move(filling.text));
    return chunks;
}

}
