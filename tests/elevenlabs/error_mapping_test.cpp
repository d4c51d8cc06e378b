/*
 * Feeds elevenlabs_error_from_body a status and a parsed body, and checks each row of a table.
 * Every refusal becomes a 502 AppError with a translated message. The detail.status code decides
 * invalidKey, quotaExceeded or missingPermissions; the code is matched case-sensitively and wins
 * over the HTTP status. Any other refusal falls back to the detail text or message, and then to
 * the bare status number.
 */
#include "elevenlabs/error_mapping.hpp"
#include "i18n/translate.hpp"

#include <gtest/gtest.h>

using namespace morvane;

TEST(ElevenLabsErrorMapping, RefusalsBecomeTranslated502s)
{
    auto invalid_key = translate("elevenLabs.invalidKey");
    auto quota = translate("elevenLabs.quotaExceeded");
    auto permission = [](char const* name) {
        return translate_with_args("elevenLabs.missingPermissions", { { "permission", name } });
    };
    auto api_error = [](char const* text) { return translate_with_args("elevenLabs.apiError", { { "error", text } }); };
    // Builds the structured form {"detail":{"status":…,"message":…}}; the other rows use a plain
    // text detail or none.
    auto detail = [](char const* status, char const* message) {
        return Json { { "detail", { { "status", status }, { "message", message } } } };
    };

    struct Case {
        char const* name;
        uint16_t status;
        Json body;
        std::string expected;
    };
    // The permission name is the first word after the lowercase "permission" marker, so a trailing
    // full stop stays in "text_to_speech.". With no marker, or only white space after it, the name
    // is "?". A 401 alone gives invalidKey only when the detail code doesn't name another error.
    std::vector<Case> cases = {
        { "401 without a body", 401, nullptr, invalid_key },
        { "401 with a text detail", 401, Json { { "detail", "nope" } }, invalid_key },
        { "invalid_api_key whatever the status", 400, detail("invalid_api_key", "x"), invalid_key },
        { "quota_exceeded", 403, detail("quota_exceeded", "x"), quota },
        { "missing_permissions names the word", 401,
            detail("missing_permissions", "The API key lacks permission text_to_speech. Ask"),
            permission("text_to_speech.") },
        { "the second piece ends at the next marker", 403,
            detail("missing_permissions", "permission voices_read permission x"), permission("voices_read") },
        { "no marker gives ?", 403, detail("missing_permissions", "Permissions missing"), permission("?") },
        { "only white space after the marker gives ?", 403, detail("missing_permissions", "needs permission  "),
            permission("?") },
        { "500 with no JSON gives the status", 500, nullptr, api_error("500") },
        { "404 with a text detail gives the text", 404, Json { { "detail", "Voice not found" } },
            api_error("Voice not found") },
        { "an unknown code with 401 is an API error", 401, detail("other", "Bad voice"), api_error("Bad voice") },
        { "an unknown code without a message gives the status", 401, detail("other", ""), api_error("401") },
        { "codes are compared exactly", 400, detail("INVALID_API_KEY", ""), api_error("400") },
        { "a detail that is a number is ignored", 422, Json { { "detail", 5 } }, api_error("422") },
    };
    for (auto const& test : cases) {
        // nullptr here means the refusal had no JSON body.
        auto error = elevenlabs_error_from_body(test.status, test.body);
        EXPECT_EQ(error, AppError::status(502, test.expected)) << test.name;
    }
}
