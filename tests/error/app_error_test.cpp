/*
 * Checks that an I/O error code becomes an Internal AppError carrying the system message and "(os
 * error N)", and that debug_app_error prints each kind with its message quoted and escaped.
 */
#include "error/app_error.hpp"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <system_error>

using namespace morvane;

TEST(AppErrors, IoErrorCarriesTheSystemMessageAndCode)
{
    // no_such_file_or_directory is errno 2 on POSIX systems, so the message ends with "(os error
    // 2)".
    auto error = internal_from_io(std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_EQ(error.kind, AppError::Kind::Internal);
    EXPECT_EQ(error.message, "No such file or directory (os error 2)");
}

TEST(AppErrors, DebugText)
{
    struct Case {
        AppError error;
        std::string_view text;
    };
    Case const cases[] = {
        { AppError::validation("a \"b\"", "f"), R"(Validation("a \"b\"", "f"))" },
        { AppError::bad_request("x\\y"), R"(BadRequest("x\\y"))" },
        { AppError::not_found("line\nbreak\r\t"), R"(NotFound("line\nbreak\r\t"))" },
        { AppError::storage(std::string("nul\0", 4)), R"(Storage("nul\0"))" },
        { AppError::internal("Пошкоджений файл"), R"(Internal("Пошкоджений файл"))" },
        { AppError::status(413, "m", "field"), R"(Status(413, "m", Some("field")))" },
        { AppError::status(502, "m"), R"(Status(502, "m", None))" },
        // Other controls, non-printables (no-break space, bidi mark) and combining marks.
        { AppError::internal("\x1b|\xC2\xA0|\xE2\x80\x8F|а\xCC\x81"),
            R"(Internal("\u{1b}|\u{a0}|\u{200f}|а\u{301}"))" },
        { AppError::internal("\xff ok"), "Internal(\"\xEF\xBF\xBD ok\")" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(debug_app_error(c.error), c.text);
}
