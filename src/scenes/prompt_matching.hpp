#pragma once

// Lays the prompts of a parsed answer onto a video's scene list: by the sentence words when
// the answer repeats the script's sentences, else by the scene numbers it gives.

#include "scenes/scene_script.hpp"

#include "json/json.hpp"
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// Sets `imagePrompt` and `imageAnimationPrompt` of the matched scene objects (in place, or
// appended as the last keys). With `overwrite`, every scene is written: matched ones from
// their parsed scene (the empty text for a prompt it lacks), the others emptied. Without it,
// only a matched scene's missing or blank prompts are filled. An empty parsed list changes
// nothing, and so does a list that is no JSON array; elements that are not objects are
// never touched. Cannot fail.
void apply_parsed_prompts(Json& scenes, std::vector<ParsedScene> const& parsed, bool overwrite);

// Lower-cased (full mapping), "ё" made "е", cut to five characters.
std::string word_key(std::string_view word);

// The word key of every word of the text, in order, repeats kept.
std::vector<std::string> scene_word_keys(std::string_view text);

// Keys the two lists share, counted with multiplicity (the multiset intersection's size).
std::size_t count_shared_words(std::vector<std::string> const& a, std::vector<std::string> const& b);

}
