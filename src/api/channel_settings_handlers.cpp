/*
 * Reads and writes a channel's settings file. The GET path reads the stored JSON and passes it
 * through settings_view, which shows a days value outside 1 to 365 as null and turns a lone older
 * prompt string into a one-element list. The PUT path parses the body, then checks the voice
 * settings, the prompt list and the days in that order, stopping at the first error. Only then
 * does it write all keys in one update and answer with the written result, passed through the same
 * view.
 */
#include "api/channel_settings_handlers.hpp"

#include "http/request_body.hpp"
#include "http/responses.hpp"
#include "i18n/translate.hpp"
#include "platform/uuid.hpp"
#include "store/channels.hpp"
#include "store/storage_root.hpp"
#include "text/unicode_text.hpp"

#include <charconv>
#include <unordered_set>

namespace morvane {

namespace {

    constexpr int64_t max_publish_days = 365;
    constexpr std::size_t max_prompts = 50;
    constexpr std::size_t max_prompt_name_chars = 100;
    constexpr std::size_t max_prompt_chars = 20000;

    AppError days_error()
    {
        return AppError::validation(translate_with_args("publishDaysInvalid", { { "max", max_publish_days } }), "days");
    }

    AppError prompts_error(std::string message)
    {
        return AppError::validation(std::move(message), "scenesGenerationPrompts");
    }

    // The number is a 1-based position among kept prompts, so the third prompt kept gets n = 3
    // even if empty elements came before it.
    std::string default_prompt_name(std::size_t n)
    {
        return translate_with_args("scenesPrompt.defaultName", { { "n", n } });
    }

    // Over-long ids, names and voice fields are shortened to the first max_chars code points here,
    // never refused.
    std::string cut_text(std::string_view text, std::size_t max_chars)
    {
        return std::string(first_code_points(text, max_chars));
    }

    Json stored_value(Json const& settings, std::string_view key)
    {
        auto const* value = json_member(settings, key);
        return value ? *value : Json(nullptr);
    }

    // The view of the stored settings; an older single prompt shows as a one-element list.
    Json settings_view(Json const& settings)
    {
        // Only an unsigned integer from 1 to 365 is shown. A stored negative, fractional, string
        // or out-of-range value shows as null instead of failing the read.
        auto const days = stored_value(settings, "days");
        bool const days_valid = days.is_number_unsigned() && days.get<uint64_t>() >= 1
            && days.get<uint64_t>() <= static_cast<uint64_t>(max_publish_days);
        auto prompts = stored_value(settings, "scenesGenerationPrompts");
        // The list key wins whenever it holds an array, even an empty one; the older single-prompt
        // key is read only otherwise.
        if (!prompts.is_array()) {
            auto const older = stored_value(settings, "scenesGenerationPrompt");
            prompts = Json::array();
            // An older prompt that is blank after trimming gives an empty list, not an element.
            if (older.is_string() && !trim_unicode(older.get_ref<std::string const&>()).empty())
                prompts.push_back(
                    Json { { "id", "default" }, { "name", default_prompt_name(1) }, { "prompt", older } });
        }
        return Json {
            { "days", days_valid ? days : Json(nullptr) },
            { "elevenLabs", stored_value(settings, "elevenLabs") },
            { "scenesGenerationPrompts", std::move(prompts) },
        };
    }

    // Null, absence and a blank string all mean no period and give null. A string counts only as
    // decimal digits after one optional leading '+'; for example " +30 " gives 30, while "3.0",
    // "-1" and "+ 30" are refused.
    Result<Json> read_days(Json const& body)
    {
        auto const* value = json_member(body, "days");
        if (!value || value->is_null())
            return Json(nullptr);
        uint64_t days = 0;
        if (value->is_string()) {
            std::string_view text = trim_unicode(value->get_ref<std::string const&>());
            if (text.empty())
                return Json(nullptr);
            if (text.starts_with('+'))
                text.remove_prefix(1);
            bool const digits_only = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
            if (!digits_only)
                return std::unexpected(days_error());
            // The digit check alone lets through a digit string too long for 64 bits; from_chars
            // reports that as an error, and it is refused.
            auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
            if (error != std::errc() || end != text.data() + text.size())
                return std::unexpected(days_error());
        } else if (value->is_number_unsigned()) {
            days = value->get<uint64_t>();
        } else {
            return std::unexpected(days_error()); // fractions, negative numbers and other kinds
        }
        if (days < 1 || days > max_publish_days)
            return std::unexpected(days_error());
        return Json(days);
    }

    // Anything but an object under elevenLabs stores null. A non-empty keyId must match a
    // configured key byte for byte after trimming and cutting. An empty keyId is allowed and
    // stored as "".
    Result<Json> read_voice_settings(AppState const& state, Json const& body)
    {
        auto const* value = json_member(body, "elevenLabs");
        if (!value || !value->is_object())
            return Json(nullptr);
        std::string const key_id = cut_text(json_string_field(*value, "keyId"), 100);
        if (!key_id.empty()) {
            auto const keys = state.config->current().eleven_labs_keys;
            if (std::ranges::none_of(keys, [&](ElevenLabsKey const& key) { return key.id == key_id; }))
                return std::unexpected(AppError::validation(translate("elevenLabs.keyNotFound"), "elevenLabs"));
        }
        Json settings = {
            { "keyId", key_id },
            { "voiceId", cut_text(json_string_field(*value, "voiceId"), 100) },
            { "voiceName", cut_text(json_string_field(*value, "voiceName"), 200) },
            { "modelId", cut_text(json_string_field(*value, "modelId"), 100) },
            { "modelName", cut_text(json_string_field(*value, "modelName"), 200) },
        };
        // A missing or null stability or similarity falls back to 0.5 or 0.75; a value outside 0
        // to 1 fails the whole update.
        settings["stability"] = TRY(json_unit_number_field(*value, "stability", 0.5));
        settings["similarity"] = TRY(json_unit_number_field(*value, "similarity", 0.75));
        return settings;
    }

    // Absent or null clears the list, and any other non-array is refused. Elements whose name and
    // prompt are both empty after trimming are skipped and do not count toward the limit.
    Result<Json> read_prompts(Json const& body)
    {
        auto const* value = json_member(body, "scenesGenerationPrompts");
        if (!value || value->is_null())
            return Json::array();
        if (!value->is_array())
            return std::unexpected(prompts_error(translate("badRequest")));
        Json prompts = Json::array();
        std::unordered_set<std::string> ids;
        for (auto const& element : *value) {
            std::string name = json_string_field(element, "name");
            std::string const prompt = json_string_field(element, "prompt");
            if (name.empty() && prompt.empty())
                continue;
            // Checked only when another element is about to be kept, so 50 kept prompts followed
            // by empty elements still pass, and the 51st kept one fails.
            if (prompts.size() == max_prompts)
                return std::unexpected(
                    prompts_error(translate_with_args("scenesPrompt.tooMany", { { "max", max_prompts } })));
            // An unnamed prompt gets its position as a name; the too-long error below reports this
            // final name. Unlike the name, a too-long prompt is refused, not cut.
            name = name.empty() ? default_prompt_name(prompts.size() + 1) : cut_text(name, max_prompt_name_chars);
            if (count_code_points(prompt) > max_prompt_chars)
                return std::unexpected(prompts_error(
                    translate_with_args("scenesPrompt.tooLong", { { "name", name }, { "max", max_prompt_chars } })));
            // A missing or repeated id gets a fresh UUID, so the stored ids are distinct; the
            // first element with a shared id keeps it.
            std::string id = json_string_field(element, "id");
            if (id.empty() || ids.contains(id))
                id = random_uuid();
            ids.insert(id);
            prompts.push_back(Json { { "id", id }, { "name", name }, { "prompt", prompt } });
        }
        return prompts;
    }

}

std::string json_string_field(Json const& object, std::string_view key)
{
    auto const* text = json_string(object, key);
    return text ? std::string(trim_unicode(crlf_to_lf(*text))) : std::string();
}

// Any JSON number counts, integer or not, so 1 gives 1.0. A string such as "0.5" or a number such
// as 1.2 is refused.
Result<double> json_unit_number_field(Json const& object, std::string_view key, double fallback)
{
    auto const* value = json_member(object, key);
    if (!value || value->is_null())
        return fallback;
    if (value->is_number()) {
        double const number = value->get<double>();
        if (number >= 0.0 && number <= 1.0)
            return number;
    }
    return std::unexpected(AppError::validation(translate("elevenLabs.badVoiceSettings"), "elevenLabs"));
}

Result<HttpResponse> get_channel_settings(AppState const& state, std::string_view channel_id)
{
    auto const root = TRY(storage_root(*state.config));
    return json_response(200, settings_view(TRY(read_channel_settings_file(root, channel_id))));
}

Result<HttpResponse> update_channel_settings(AppState const& state, std::string_view body, std::string_view channel_id)
{
    // All three checks run before the storage root is looked up, so a bad body fails without
    // touching the store. Because the voice settings are checked first, an unknown key is reported
    // before bad days.
    auto const parsed = TRY(parse_json_body(body));
    auto voice = TRY(read_voice_settings(state, parsed));
    auto prompts = TRY(read_prompts(parsed));
    auto days = TRY(read_days(parsed));

    // The prompt list written is always an array, so later views never fall back to the older key;
    // that key is also set to null in the same update.
    auto const root = TRY(storage_root(*state.config));
    // One write of the whole new file, with the keys set in this order.
    auto const written = TRY(update_channel_settings_file(root, channel_id,
        {
            { "days", std::move(days) },
            { "elevenLabs", std::move(voice) },
            { "scenesGenerationPrompts", std::move(prompts) },
            { "scenesGenerationPrompt", nullptr },
        }));
    return json_response(200, settings_view(written));
}

}
