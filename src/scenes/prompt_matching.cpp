/*
 * Copies image and image-animation prompts from parsed scenes into a JSON scene list. When any
 * parsed scene carries a sentence, scenes and sentences are paired in order by shared word keys,
 * with a short lookahead. Otherwise a parsed scene goes to the first scene with its number.
 * write_prompts then either replaces both prompts of every object scene or only fills prompts that
 * are missing or blank.
 */
#include "scenes/prompt_matching.hpp"

#include "scenes/scene.hpp"
#include "text/regex.hpp"
#include "text/unicode_text.hpp"

#include <algorithm>

namespace morvane {

namespace {

    // Words are compared by their first five code points after lower-casing, so "matching" and
    // "matched" share the key "match".
    constexpr std::size_t word_key_length = 5;
    // A scene tries this many sentences from the first unused one, so one stray sentence
    // in the answer does not stop the rest from matching.
    constexpr std::size_t lookahead_sentences = 4;

    Regex const& word_regex()
    {
        static Regex const regex(with_unicode_words(R"(\w++)"));
        return regex;
    }

    std::vector<std::string> sorted(std::vector<std::string> keys)
    {
        std::ranges::sort(keys);
        return keys;
    }

    // Counts the keys common to two sorted lists as a multiset, so [a, a, b] and [a, b, b] share
    // 2.
    std::size_t count_shared_sorted(std::vector<std::string> const& a, std::vector<std::string> const& b)
    {
        std::size_t shared = 0;
        for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end();) {
            if (*i < *j) {
                ++i;
            } else if (*j < *i) {
                ++j;
            } else {
                ++shared;
                ++i;
                ++j;
            }
        }
        return shared;
    }

    // `shared` reaches three quarters of a non-empty list of `length` keys (in whole numbers,
    // so 3 of 4 passes and 2 of 4 does not).
    bool covers(std::size_t shared, std::size_t length)
    {
        return length > 0 && 4 * shared >= 3 * length;
    }

    // Either side lying mostly inside the other counts: a 4-key sentence sharing 3 keys with a
    // 20-key scene passes on the sentence's side.
    bool words_match(std::vector<std::string> const& sentence, std::vector<std::string> const& scene)
    {
        auto const shared = count_shared_sorted(sentence, scene);
        return covers(shared, sentence.size()) || covers(shared, scene.size());
    }

    std::string_view scene_text(Json const& scene)
    {
        auto const* text = json_string(scene, "text");
        return text ? std::string_view(*text) : std::string_view();
    }

    using Matches = std::vector<ParsedScene const*>;

    // sentences follows the order of parsed, and with_sentence[i] is the parsed scene of
    // sentences[i]; parsed scenes without a sentence take no part.
    void match_by_words(Json const& scenes, std::vector<ParsedScene> const& parsed, Matches& matches)
    {
        std::vector<ParsedScene const*> with_sentence;
        std::vector<std::vector<std::string>> sentences;
        for (auto const& scene : parsed) {
            if (scene.sentence) {
                with_sentence.push_back(&scene);
                sentences.push_back(sorted(scene_word_keys(*scene.sentence)));
            }
        }

        // next only moves forward, so each sentence pairs with at most one scene and the pairs
        // keep their order; the loop stops once the sentences run out.
        std::size_t next = 0;
        for (std::size_t s = 0; s < scenes.size() && next < sentences.size(); ++s) {
            // Non-objects read as the empty text, which no sentence matches.
            auto const words = sorted(scene_word_keys(scene_text(scenes[s])));
            // Example: with next at 2 and 10 sentences, candidates 2 to 5 are tried; a hit at 4
            // passes over 2 and 3 for good.
            auto const last = std::min(next + lookahead_sentences, sentences.size());
            for (std::size_t candidate = next; candidate < last; ++candidate) {
                if (!words_match(sentences[candidate], words))
                    continue;
                matches[s] = with_sentence[candidate];
                next = candidate + 1;
                // Further sentences that lie inside this scene are used up here.
                while (next < sentences.size()
                    && covers(count_shared_sorted(sentences[next], words), sentences[next].size()))
                    ++next;
                break;
            }
        }
    }

    void match_by_number(Json const& scenes, std::vector<ParsedScene> const& parsed, Matches& matches)
    {
        for (auto const& scene : parsed) {
            for (std::size_t s = 0; s < scenes.size(); ++s) {
                if (scene_number(scenes[s]) != scene.number)
                    continue;
                // Only the first scene of that number is tried; a later parsed scene is dropped.
                if (!matches[s])
                    matches[s] = &scene;
                break;
            }
        }
    }

    bool is_blank_prompt(Json const& scene, std::string_view key)
    {
        auto const* text = json_string(scene, key);
        // A missing field, or one holding only white space, counts as blank.
        return !text || trim_unicode(*text).empty();
    }

    void set_prompt(Json& scene, std::string_view key, std::string text)
    {
        // Replaces whatever value the key held before.
        scene[std::string(key)] = std::move(text);
    }

    void write_prompts(Json& scene, ParsedScene const* match, bool overwrite)
    {
        // Overwriting also clears: a scene without a match, or a match without that prompt, gets
        // an empty string.
        if (overwrite) {
            set_prompt(scene, scene_image_prompt_key, match ? match->image_prompt.value_or("") : "");
            set_prompt(
                scene, scene_image_animation_prompt_key, match ? match->image_animation_prompt.value_or("") : "");
            return;
        }
        // Without overwrite, an unmatched scene keeps its prompts unchanged.
        if (!match)
            return;
        if (match->image_prompt && is_blank_prompt(scene, scene_image_prompt_key))
            set_prompt(scene, scene_image_prompt_key, *match->image_prompt);
        if (match->image_animation_prompt && is_blank_prompt(scene, scene_image_animation_prompt_key))
            set_prompt(scene, scene_image_animation_prompt_key, *match->image_animation_prompt);
    }

}

std::string word_key(std::string_view word)
{
    auto key = lower_case_full(word);
    // "ё" and "е" are written interchangeably; both are two bytes, so this works in place.
    for (auto at = key.find("\xD1\x91"); at != std::string::npos; at = key.find("\xD1\x91", at + 2))
        key.replace(at, 2, "\xD0\xB5");
    // first_code_points gives the leading part, and its byte size cuts the key; words shorter than
    // five code points stay whole.
    key.resize(first_code_points(key, word_key_length).size());
    return key;
}

std::vector<std::string> scene_word_keys(std::string_view text)
{
    std::vector<std::string> keys;
    // One key for each run of word characters, in text order, with duplicates kept.
    word_regex().for_each_match(text, [&](RegexMatch const& match) { keys.push_back(word_key(match.text())); });
    return keys;
}

std::size_t count_shared_words(std::vector<std::string> const& a, std::vector<std::string> const& b)
{
    // Sorts copies, so the callers' lists keep their order.
    return count_shared_sorted(sorted(a), sorted(b));
}

void apply_parsed_prompts(Json& scenes, std::vector<ParsedScene> const& parsed, bool overwrite)
{
    // An empty parsed list changes nothing, even with overwrite, so existing prompts are not
    // cleared.
    if (parsed.empty() || !scenes.is_array())
        return;
    // One slot per scene; null means the scene has no match.
    Matches matches(scenes.size(), nullptr);
    // A single parsed scene with a sentence switches the whole list to word matching.
    bool const by_words = std::ranges::any_of(parsed, [](auto const& scene) { return scene.sentence.has_value(); });
    if (by_words)
        match_by_words(scenes, parsed, matches);
    else
        match_by_number(scenes, parsed, matches);
    for (std::size_t s = 0; s < scenes.size(); ++s) {
        // Elements that are not objects keep their slot but are not written.
        if (scenes[s].is_object())
            write_prompts(scenes[s], matches[s], overwrite);
    }
}

}
