/*
 * Finds a stored API key by its id, reading a fresh copy of the settings on each call; an unknown
 * id is a 404 with a translated text.
 */
#include "elevenlabs/key_lookup.hpp"

#include "api/app_state.hpp"
#include "i18n/translate.hpp"

#include <algorithm>

namespace morvane {

Result<std::string> find_elevenlabs_key(AppState const& state, std::string_view key_id)
{
    auto config = current_config(*state.config);
    auto found = std::ranges::find_if(config.eleven_labs_keys, [&](auto const& key) { return key.id == key_id; });
    if (found == config.eleven_labs_keys.end())
        return std::unexpected(AppError::not_found(translate("elevenLabs.keyNotFound")));
    return found->key;
}

}
