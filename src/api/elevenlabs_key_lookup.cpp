/*
 * Finds a configured ElevenLabs key by id in a copy of the current configuration. An unknown id is
 * a NotFound error; a match gives only the key text.
 */
#include "api/elevenlabs_key_lookup.hpp"

#include "i18n/translate.hpp"

#include <algorithm>

namespace morvane {

Result<std::string> find_elevenlabs_key(ConfigStore const& settings, std::string_view key_id)
{
    auto config = current_config(settings);
    auto found = std::ranges::find_if(config.eleven_labs_keys, [&](auto const& key) { return key.id == key_id; });
    if (found == config.eleven_labs_keys.end())
        return std::unexpected(AppError::not_found(translate("elevenLabs.keyNotFound")));
    return found->key;
}

}
