#pragma once

// Cutting a script into the pieces that are spoken one request at a time: paragraphs
// first, then sentences, then words, each chunk at most a limit of characters.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

inline constexpr std::size_t speech_chunk_limit = 4000;

// The chunk being filled; `length` counts characters, not bytes.
struct FillingChunk {
    std::string text;
    std::size_t length { 0 };
};

// Adds one piece, joined by `separator`; a piece is never cut, so a single word longer
// than the limit makes a chunk of its own.
void push_text_chunk(
    std::size_t limit, std::vector<std::string>& chunks, std::string_view piece, char separator, FillingChunk& filling);

std::vector<std::string> split_speech_text(std::string_view text);

// The sentences of one paragraph, trimmed, empty ones dropped. A run of marks ends a
// sentence only when white space follows it.
std::vector<std::string_view> speech_sentences(std::string_view paragraph);

// The first run of characters that are not white space, after any leading white space.
std::string_view first_word(std::string_view text);

}
