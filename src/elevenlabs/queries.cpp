/*
 * Asks the service for the account, its models and its voices, and reshapes each answer into the
 * program's camelCase records. The three elevenlabs_* functions send their GETs through
 * elevenlabs_get_json. account_record, parse_tts_models and voice_record copy chosen members
 * across, with null for any that are missing, so each kind of record always has the same keys.
 */
#include "elevenlabs/queries.hpp"

#include "elevenlabs/form_encoding.hpp"

namespace morvane {

namespace {

    // The member's value as it is; null when it is missing or `object` is not an object.
    Json copied(Json const& object, std::string_view key)
    {
        auto const* member = json_member(object, key);
        // The member is copied whatever its type, so a number stays a number and an object stays
        // an object.
        return member ? *member : Json(nullptr);
    }

    Json language_names(Json const& model)
    {
        Json names = Json::array();
        auto const* languages = json_member(model, "languages");
        // A languages member that is not an array gives an empty list, and entries without a
        // string name are skipped.
        if (!languages || !languages->is_array())
            return names;
        for (auto const& language : *languages) {
            if (auto const* name = json_string(language, "name"))
                names.push_back(*name);
        }
        return names;
    }

}

Json account_record(Json const& subscription)
{
    Json record = Json::object();
    record["tier"] = copied(subscription, "tier");
    record["status"] = copied(subscription, "status");
    record["characterCount"] = copied(subscription, "character_count");
    record["characterLimit"] = copied(subscription, "character_limit");
    record["nextResetUnix"] = copied(subscription, "next_character_count_reset_unix");
    return record;
}

std::optional<Json> parse_tts_models(Json const& model)
{
    auto const* speaks = json_member(model, "can_do_text_to_speech");
    // Only a member that is the boolean true keeps the model; a missing flag, or a value such as
    // 1, drops it.
    if (!speaks || !speaks->is_boolean() || !speaks->get<bool>())
        return std::nullopt;
    Json record = Json::object();
    record["id"] = copied(model, "model_id");
    record["name"] = copied(model, "name");
    record["description"] = copied(model, "description");
    record["languages"] = language_names(model);
    record["maxCharacters"] = copied(model, "max_characters_request_subscribed_user");
    record["costFactor"] = copied(model, "token_cost_factor");
    return record;
}

Json voice_record(Json const& voice)
{
    // A missing labels member gives null, and copied then gives null for gender, age and accent.
    Json labels = copied(voice, "labels");
    Json description = nullptr;
    // The descriptive label wins over the voice's own description; with neither present as a
    // string, the field stays null.
    if (auto const* descriptive = json_string(labels, "descriptive"))
        description = *descriptive;
    else if (auto const* own = json_string(voice, "description"))
        description = *own;

    Json record = Json::object();
    record["id"] = copied(voice, "voice_id");
    record["name"] = copied(voice, "name");
    record["category"] = copied(voice, "category");
    record["gender"] = copied(labels, "gender");
    record["age"] = copied(labels, "age");
    record["accent"] = copied(labels, "accent");
    record["description"] = std::move(description);
    record["previewUrl"] = copied(voice, "preview_url");
    return record;
}

Result<Json> elevenlabs_account(ElevenLabsClient const& client, std::string_view key)
{
    auto subscription = TRY(elevenlabs_get_json(client, key, "/v1/user/subscription"));
    return account_record(subscription);
}

Result<Json> elevenlabs_models(ElevenLabsClient const& client, std::string_view key)
{
    auto answer = TRY(elevenlabs_get_json(client, key, "/v1/models"));
    Json models = Json::array();
    // A non-array answer gives an empty list rather than an error.
    if (!answer.is_array())
        return models;
    for (auto const& model : answer) {
        if (auto record = parse_tts_models(model))
            models.push_back(std::move(*record));
    }
    return models;
}

Result<Json> elevenlabs_voices(ElevenLabsClient const& client, std::string_view key)
{
    Json voices = Json::array();
    std::optional<std::string> page_token;
    // At most voice_page_requests pages of 100 are fetched, and the voices gathered by then are
    // returned; a failed page fails the whole call.
    for (int request = 0; request < voice_page_requests; ++request) {
        std::string path = "/v2/voices?page_size=100";
        if (page_token)
            path += "&next_page_token=" + form_urlencode(*page_token);
        auto page = TRY(elevenlabs_get_json(client, key, path));

        if (auto const* listed = json_member(page, "voices"); listed && listed->is_array()) {
            for (auto const& voice : *listed)
                voices.push_back(voice_record(voice));
        }
        // An empty token would ask for the first page again, round and round.
        auto const* token = json_string(page, "next_page_token");
        auto const* has_more = json_member(page, "has_more");
        // Anything but a boolean true for has_more stops the loop, and so does a missing token.
        bool more = has_more && has_more->is_boolean() && has_more->get<bool>();
        if (!more || !token || token->empty())
            break;
        page_token = *token;
    }
    return voices;
}

}
