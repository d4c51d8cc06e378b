// The pasted answer of the AI chat read into scene prompts.

#include "fuzz_check.hpp"
#include "scenes/scene_script.hpp"
#include "text/unicode_text.hpp"

using namespace morvane;

namespace {

// A text from the script reader is either absent, which passes unchecked, or non-empty, valid
// UTF-8 and free of white space at both ends.
void check_text(std::optional<std::string> const& text)
{
    if (!text)
        return;
    fuzz::require(!text->empty(), "a present text is not empty");
    fuzz::require_utf8(*text, "a text is UTF-8");
    fuzz::require(trim_unicode(*text) == *text, "a text has no white space at its ends");
}

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    for (auto const& scene : parse_scene_script(fuzz::as_text(data, size))) {
        // No scene comes out of the paste without at least one of its two prompts.
        fuzz::require(scene.image_prompt || scene.image_animation_prompt, "a scene has a prompt");
        check_text(scene.sentence);
        check_text(scene.image_prompt);
        check_text(scene.image_animation_prompt);
    }
    return 0;
}
