/*
 * Turns the key id into key text first, then runs the query with a client for the configured
 * service address. Either error passes through, and success is always a 200 JSON answer.
 */
#include "api/elevenlabs_key_routes.hpp"

#include "api/elevenlabs_key_lookup.hpp"
#include "http/responses.hpp"

namespace morvane {

Result<HttpResponse> answer_elevenlabs_query(AppState const& state, std::string_view key_id, ElevenLabsQuery query)
{
    auto key = TRY(find_elevenlabs_key(*state.config, key_id));
    auto value = TRY(query(ElevenLabsClient(state.endpoints.elevenlabs_base), key));
    return json_response(200, value);
}

}
