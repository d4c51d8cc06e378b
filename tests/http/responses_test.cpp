/*
 * Checks how AppError values become JSON HTTP responses, and the fixed shapes of success, empty,
 * CORS and preflight responses. Error text is fixed in the language that is current when the error
 * is made. Internal errors print their cause to stderr and answer a generic translated text.
 * LanguageGuard wraps every test that switches the language.
 */
#include "http/error_response.hpp"
#include "http/request_body.hpp"
#include "http/responses.hpp"
#include "i18n/translate.hpp"
#include "support/language_guard.hpp"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::testing;

TEST(ErrorResponse, RendersEveryKindIntoStatusAndBody)
{
    struct Case {
        AppError error;
        uint16_t status;
        std::string_view body;
    };
    // Validation errors add field, even when it is empty, and storage errors add code. Status
    // errors use the given status and add field only when one is passed.
    Case const cases[] = {
        { validation_error("Enter a name.", "name"), 400, R"({"error":"Enter a name.","field":"name"})" },
        { AppError::validation("x", ""), 400, R"({"error":"x","field":""})" },
        { AppError::bad_request("Invalid request."), 400, R"({"error":"Invalid request."})" },
        { AppError::not_found("Не знайдено."), 404, R"({"error":"Не знайдено."})" },
        { AppError::storage("s"), 503, R"({"error":"s","code":"storage"})" },
        { AppError::status(413, "big", "image"), 413, R"({"error":"big","field":"image"})" },
        { AppError::status(409, "running"), 409, R"({"error":"running"})" },
    };
    for (auto const& c : cases) {
        auto response = error_response(c.error);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
        EXPECT_EQ(response.header("Content-Type"), "application/json; charset=utf-8");
    }
}

TEST(ErrorResponse, InternalPrintsItsCauseAndAnswersTheGenericText)
{
    LanguageGuard guard;
    for (auto [language, text] : { std::pair { Language::En, "Internal application error." },
             std::pair { Language::Uk, "Внутрішня помилка застосунку." } }) {
        set_current_language(language);
        ::testing::internal::CaptureStderr();
        auto response = error_response(AppError::internal("disk on fire"));
        // The stderr line is the same in both languages; only the response body follows the
        // current language.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Внутрішня помилка: disk on fire\n");
        EXPECT_EQ(response.status, 500);
        EXPECT_EQ(response.body, std::string(R"({"error":")") + text + "\"}");
    }
}

TEST(AppErrors, TextIsFixedWhenMade)
{
    LanguageGuard guard;
    set_current_language(Language::En);
    // The error is made in English and rendered after switching to Ukrainian, and the English text
    // stays.
    auto error = bad_request_error();
    set_current_language(Language::Uk);
    EXPECT_EQ(error_response(error).body, R"({"error":"Invalid request."})");
    EXPECT_EQ(bad_request_error().message, "Некоректний запит.");
}

TEST(Responses, JsonForms)
{
    auto ok = json_response(200, Json { { "ok", true } });
    EXPECT_EQ(ok.body, R"({"ok":true})");
    EXPECT_EQ(ok.headers, (HeaderList { { "Content-Type", "application/json; charset=utf-8" } }));

    auto created = json_response(201, Json { { "name", "Канал/\x01\n" } });
    EXPECT_EQ(created.status, 201);
    EXPECT_EQ(created.body, "{\"name\":\"Канал/\\u0001\\n\"}");

    // The vector form answers 200 with a JSON array, and [] when the vector is empty.
    EXPECT_EQ(json_response(std::vector<Json> {}).body, "[]");
    auto list = json_response(std::vector<Json> { 1, "b", 0.1 });
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.body, R"([1,"b",0.1])");
}

TEST(Responses, EmptyCorsAndPreflight)
{
    auto empty = no_content();
    EXPECT_EQ(empty.status, 204);
    EXPECT_TRUE(empty.headers.empty());
    EXPECT_TRUE(empty.body.empty());

    HttpResponse answer = json_response(200, Json(nullptr));
    // The lowercase header with another origin is replaced, and the second call adds nothing. The
    // list ends with exactly one origin header and one expose header.
    answer.headers.emplace_back("access-control-allow-origin", "https://elsewhere");
    add_cors_headers(answer);
    add_cors_headers(answer);
    EXPECT_EQ(answer.headers,
        (HeaderList { { "Content-Type", "application/json; charset=utf-8" }, { "Access-Control-Allow-Origin", "*" },
            { "Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, Content-Length" } }));

    auto preflight = preflight_response();
    EXPECT_EQ(preflight.status, 204);
    EXPECT_TRUE(preflight.body.empty());
    EXPECT_EQ(preflight.header("Access-Control-Allow-Methods"), "GET, POST, PUT, PATCH, DELETE, OPTIONS");
    EXPECT_EQ(preflight.header("Access-Control-Allow-Headers"), "*");
    EXPECT_EQ(preflight.header("Access-Control-Max-Age"), "86400");
}
