/*
 * Serves and changes the program-wide settings, the message language, the agreement acceptance and
 * the legal texts. The update parses and checks every field before touching the store, so a
 * rejected request changes nothing. Each save follows the same pattern: take the store's edit
 * lock, copy the current settings, change the copy and save it. The answer to an update is built
 * from the store after the save, so it shows what was kept.
 */
#include "api/settings_handlers.hpp"

#include "api/legal_texts.hpp"
#include "config/config_format.hpp"
#include "http/request_body.hpp"
#include "http/responses.hpp"
#include "i18n/translate.hpp"
#include "platform/uuid.hpp"
#include "text/unicode_text.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <mutex>

namespace morvane {

namespace {

    constexpr std::string_view default_whisper_model = "large-v3";
    constexpr auto whisper_models
        = std::to_array<std::string_view>({ "small", "medium", "large-v3", "large-v3-turbo" });
    constexpr std::size_t max_key_length = 200;
    constexpr std::size_t max_key_name_length = 100;

    // A field that is absent or not a JSON string reads as empty.
    std::string_view text_field(Json const& object, std::string_view key)
    {
        auto const* value = json_string(object, key);
        return value ? std::string_view(*value) : std::string_view();
    }

    std::string trimmed_field(Json const& object, std::string_view key)
    {
        return std::string(trim_unicode(text_field(object, key)));
    }

    // Links are followed: a channels folder kept on another disk is often reached through one.
    Result<void> check_base_folder(std::string const& folder)
    {
        std::error_code error;
        // An empty folder is accepted as "not set". A path that cannot be checked reads as not a
        // folder and is rejected.
        if (folder.empty() || std::filesystem::is_directory(folder, error))
            return {};
        return std::unexpected(AppError::validation(translate("folderMissing"), "baseFolder"));
    }

    Result<void> check_whisper_model(std::string const& model)
    {
        // Empty is accepted here, and the view later shows it as "large-v3". Otherwise only the
        // four listed names pass, compared exactly, so "Large-v3" is rejected.
        if (model.empty() || std::ranges::find(whisper_models, model) != whisper_models.end())
            return {};
        return std::unexpected(AppError::validation(translate("unknownModel"), "whisperModel"));
    }

    Result<void> check_whisper_language(std::string const& language)
    {
        // Accepts an empty code or up to three lowercase ASCII letters: "", "en" and "ukr" pass,
        // while "EN" and "en-US" fail.
        if (language.size() <= 3 && std::ranges::all_of(language, [](char c) { return c >= 'a' && c <= 'z'; }))
            return {};
        return std::unexpected(AppError::validation(translate("badLanguage"), "whisperLanguage"));
    }

    bool is_usable_key(std::string_view key)
    {
        // Printable ASCII without spaces or control characters, at most 200 bytes.
        return key.size() <= max_key_length && std::ranges::all_of(key, [](char c) { return c >= '!' && c <= '~'; });
    }

    // An absent list gives no keys, which clears the stored ones on save. A present non-array is
    // rejected. Entries whose trimmed key is empty are skipped rather than rejected.
    Result<std::vector<ElevenLabsKey>> read_keys(Json const& body)
    {
        std::vector<ElevenLabsKey> keys;
        auto const* list = json_member(body, "elevenLabsKeys");
        if (!list)
            return keys;
        if (!list->is_array())
            return std::unexpected(AppError::validation(translate("badRequest"), "elevenLabsKeys"));

        // Elements that are not objects are read through this empty object, so they have an empty
        // key and are skipped.
        static Json const no_fields = Json::object();
        for (auto const& entry : *list) {
            auto const& element = entry.is_object() ? entry : no_fields;
            auto key = trimmed_field(element, "key");
            if (key.empty())
                continue;
            if (!is_usable_key(key))
                return std::unexpected(AppError::validation(translate("elevenLabs.badKey"), "elevenLabsKeys"));
            // Checked after trimming, so " abc" and "abc" count as the same key.
            if (std::ranges::any_of(keys, [&](auto const& taken) { return taken.key == key; }))
                return std::unexpected(AppError::validation(translate("elevenLabs.duplicateKey"), "elevenLabsKeys"));

            // The name is trimmed and cut to 100 code points, not bytes, so a multi-byte character
            // is never split.
            auto name = std::string(first_code_points(trim_unicode(text_field(element, "name")), max_key_name_length));
            if (name.empty())
                name = translate_with_args("elevenLabs.defaultName", { { "n", keys.size() + 1 } });
            auto id = trimmed_field(element, "id");
            // A missing id, or one already used by an earlier kept key, gets a fresh random id, so
            // ids stay unique within the list.
            if (id.empty() || std::ranges::any_of(keys, [&](auto const& taken) { return taken.id == id; }))
                id = random_uuid();
            keys.push_back({ std::move(id), std::move(name), std::move(key) });
        }
        return keys;
    }

}

HttpResponse settings_view(AppState const& state)
{
    auto config = current_config(*state.config);
    Json view = {
        { "baseFolder", config.base_folder },
        { "whisperModel", config.whisper_model.empty() ? std::string(default_whisper_model) : config.whisper_model },
        { "whisperLanguage", config.whisper_language },
        { "language", language_code(current_language()) },
        { "elevenLabsKeys", config_to_json(config)["elevenLabsKeys"] },
        { "eulaAccepted", config.eula_accepted == eula_version },
        { "eulaVersion", eula_version },
    };
    return json_response(200, view);
}

Result<HttpResponse> update_settings(AppState const& state, std::string_view body)
{
    auto request = TRY(parse_json_body(body));
    auto base_folder = trimmed_field(request, "baseFolder");
    TRY(check_base_folder(base_folder));
    auto whisper_model = trimmed_field(request, "whisperModel");
    TRY(check_whisper_model(whisper_model));
    auto whisper_language = trimmed_field(request, "whisperLanguage");
    TRY(check_whisper_language(whisper_language));
    auto keys = TRY(read_keys(request));

    {
        std::lock_guard guard(state.config->edit_lock());
        auto config = current_config(*state.config);
        config.base_folder = std::move(base_folder);
        config.whisper_model = std::move(whisper_model);
        config.whisper_language = std::move(whisper_language);
        config.eleven_labs_keys = std::move(keys);
        TRY(save_config(*state.config, std::move(config)));
    }
    // Built after the lock is released. It reads the settings again and may therefore already show
    // a later save.
    return settings_view(state);
}

Result<HttpResponse> accept_eula(AppState const& state, std::string_view body)
{
    auto request = TRY(parse_json_body(body));
    auto const* version = json_string(request, "version");
    // Only the exact current version is accepted; an older or missing version is a bad request.
    if (!version || *version != eula_version)
        return std::unexpected(bad_request_error());

    std::lock_guard guard(state.config->edit_lock());
    auto config = current_config(*state.config);
    config.eula_accepted = std::string(eula_version);
    TRY(save_config(*state.config, std::move(config)));
    return no_content();
}

Result<HttpResponse> set_language(AppState const& state, std::string_view body)
{
    auto request = TRY(parse_json_body(body));
    auto const* code = json_string(request, "language");
    if (!code || (*code != "en" && *code != "uk"))
        return std::unexpected(AppError::validation(translate("badLanguage"), "language"));
    // Messages switch for the whole program before the save, so later translations in this process
    // use the new language.
    set_current_language(*code == "uk" ? Language::Uk : Language::En);

    std::lock_guard guard(state.config->edit_lock());
    auto config = current_config(*state.config);
    // Writes only when the stored code differs, so repeating the same choice costs no save.
    if (config.language != *code) {
        config.language = *code;
        TRY(save_config(*state.config, std::move(config)));
    }
    return no_content();
}

// Any name other than "eula" or "notices" is answered as a missing route. Both texts carry the
// agreement version, so the page can accept the text it showed.
Result<HttpResponse> legal_document(std::string_view name)
{
    std::string_view text;
    if (name == "eula")
        text = eula_text(current_language());
    else if (name == "notices")
        text = notices_text();
    else
        return std::unexpected(AppError::not_found(translate("notFound.route")));
    return json_response(200, Json { { "text", text }, { "version", eula_version } });
}

}
