/*
 * Feeds raw request bodies through the JSON, form and multipart readers and compares the resulting
 * maps or the error. read_request_body picks a reader from the Content-Type header.
 * read_multipart_form splits parts on the boundary, decodes text parts by their charset, and sends
 * file parts to a separate map. Every malformed body must give the same translated bad-request
 * error, which expect_bad_request checks.
 */
#include "http/multipart.hpp"
#include "http/request_body.hpp"
#include "i18n/translate.hpp"

#include <gtest/gtest.h>

using namespace morvane;

namespace {

ApiRequest form_request(std::string content_type, std::string body)
{
    ApiRequest request;
    request.method = "POST";
    request.request.headers.emplace_back("Content-Type", std::move(content_type));
    request.request.body = std::move(body);
    return request;
}

// Ends every line, the last included, with CRLF, the line ending used by multipart framing.
std::string crlf_lines(std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (auto line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// name, visible and an image part, as a browser sends them.
std::string const channel_form = crlf_lines({
    "--XyZ",
    "Content-Disposition: form-data; name=\"name\"",
    "",
    "Мій канал",
    "--XyZ",
    "Content-Disposition: form-data; name=\"visible\"",
    "",
    "1",
    "--XyZ",
    "Content-Disposition: form-data; name=\"image\"; filename=\"pic.png\"",
    "Content-Type: image/png",
    "",
    "\x89PNG\r\n\x1a\n--XyZZ not a boundary",
    "--XyZ--",
});

void expect_bad_request(Result<FormData> const& form)
{
    ASSERT_FALSE(form.has_value());
    EXPECT_EQ(form.error(), AppError::bad_request(translate("badRequest")));
}

}

TEST(ParseJsonBody, OnlyOneObjectPasses)
{
    EXPECT_TRUE(parse_json_body("{}").has_value());
    EXPECT_TRUE(parse_json_body(" \r\n{\"a\":1}\t").has_value());
    for (std::string_view body :
        { "", "[]", "\"text\"", "1", "null", "{} {}", "{\"a\":1}x", "{,}", "\xEF\xBB\xBF{}", "{\"a\":\"\xFF\"}" }) {
        auto parsed = parse_json_body(body);
        ASSERT_FALSE(parsed.has_value()) << body;
        EXPECT_EQ(parsed.error(), AppError::bad_request(translate("badRequest")));
    }
}

TEST(ParseJsonBody, KeepsKeyOrderAndLastOfRepeatedKeys)
{
    // Key b keeps its first position but takes its last value, 3.
    auto parsed = parse_json_body(R"({"b":1,"a":2,"b":3})");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(to_compact_json(*parsed), R"({"b":3,"a":2})");
}

TEST(TryParseJson, AnyValueOrNothing)
{
    EXPECT_EQ(try_parse_json("[1]"), Json::array({ 1 }));
    EXPECT_EQ(try_parse_json("null"), Json(nullptr));
    EXPECT_FALSE(try_parse_json("[1,]").has_value());
    EXPECT_FALSE(try_parse_json("").has_value());
}

TEST(CheckBodySize, LimitItselfPassesOneMoreByteIs413)
{
    // 2162688 is the limit and passes. One byte more gives 413, with the message and the field
    // name when one is given.
    EXPECT_TRUE(check_body_size(2162688, 2162688, "big", "image").has_value());
    auto over = check_body_size(2162689, 2162688, "big", "image");
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), AppError::status(413, "big", "image"));
    auto without_field = check_body_size(9, 8, "too big");
    ASSERT_FALSE(without_field.has_value());
    EXPECT_EQ(without_field.error(), AppError::status(413, "too big"));
}

TEST(ReadRequestBody, ContentTypeDecidesTheReader)
{
    // Parameters after the type are allowed. The repeated key a keeps its last value, and +
    // decodes to a space.
    auto url_encoded
        = read_request_body(form_request("application/x-www-form-urlencoded; charset=UTF-8", "a=1&a=2&b=x+y"));
    ASSERT_TRUE(url_encoded.has_value());
    EXPECT_EQ(url_encoded->fields, (std::map<std::string, std::string> { { "a", "2" }, { "b", "x y" } }));
    EXPECT_TRUE(url_encoded->files.empty());

    // The mixed-case type and the BOUNDARY parameter name are still accepted.
    auto multipart = read_request_body(form_request("Multipart/Form-Data; BOUNDARY=XyZ", channel_form));
    ASSERT_TRUE(multipart.has_value());
    // Only the two text parts, name and visible, land in fields; the image part goes to files.
    EXPECT_EQ(multipart->fields.size(), 2u);

    auto quoted_boundary = read_request_body(form_request("multipart/form-data; boundary=\"XyZ\"", channel_form));
    EXPECT_TRUE(quoted_boundary.has_value());

    // All of these fail: the urlencoded type in capitals (unlike the multipart type above), other
    // types, multipart/form-data with no boundary, a control character in the boundary, or an
    // empty quoted boundary, a subtype other than form-data, and no subtype at all.
    for (std::string type :
        { "APPLICATION/X-WWW-FORM-URLENCODED", "text/plain", "multipart/form-data", "multipart/mixed; boundary=XyZ", "",
            "multipart/form-data; boundary=XyZ\x01", "multipart; boundary=XyZ", "multipart/form-data; boundary=\"\"" })
        expect_bad_request(read_request_body(form_request(type, channel_form)));

    // A request without any Content-Type header is a bad request as well.
    ApiRequest without_header;
    without_header.request.body = channel_form;
    expect_bad_request(read_request_body(without_header));
}

TEST(ReadMultipartForm, TextFieldsAndFilePartsGoToTheirMaps)
{
    auto form = read_multipart_form(channel_form, "XyZ");
    ASSERT_TRUE(form.has_value());
    EXPECT_EQ(form->fields, (std::map<std::string, std::string> { { "name", "Мій канал" }, { "visible", "1" } }));
    ASSERT_EQ(form->files.size(), 1u);
    EXPECT_EQ(form->files.at("image").file_name, "pic.png");
    // The text --XyZZ follows a bare LF inside the file bytes and stays part of the content; it
    // does not end the part.
    EXPECT_EQ(form->files.at("image").bytes, "\x89PNG\r\n\x1a\n--XyZZ not a boundary");
}

TEST(ReadMultipartForm, RepeatedNamesKeepTheLastPartAndShareNamesAcrossMaps)
{
    // The body covers a preamble, a header name in lower case, an empty filename, a part whose
    // value is empty, a part without a name, and trailing spaces after the closing delimiter
    // followed by an epilogue.
    auto body = crlf_lines({
        "preamble to be ignored",
        "--b",
        "Content-Disposition: form-data; name=\"x\"",
        "",
        "first",
        "--b",
        "content-disposition: form-data; name=\"x\"",
        "",
        "second",
        "--b",
        "Content-Disposition: form-data; name=\"x\"; filename=\"\"",
        "Content-Type: application/octet-stream",
        "",
        "",
        "--b",
        "Content-Disposition: form-data; name=\"tight\"",
        "",
        "--b",
        "Content-Disposition: form-data",
        "",
        "nameless",
        "--b--  ",
        "epilogue",
    });
    auto form = read_multipart_form(body, "b");
    ASSERT_TRUE(form.has_value());
    // Of the three parts named x, the last text part wins in fields, while the file part under the
    // same name goes to files. A part without a name is stored under the empty key.
    EXPECT_EQ(
        form->fields, (std::map<std::string, std::string> { { "", "nameless" }, { "tight", "" }, { "x", "second" } }));
    // A file input left empty arrives as a file part with no name and no bytes.
    ASSERT_EQ(form->files.count("x"), 1u);
    EXPECT_EQ(form->files.at("x").file_name, "");
    EXPECT_EQ(form->files.at("x").bytes, "");
}

TEST(ReadMultipartForm, TextPartsAreDecodedByTheirCharsetOrByteOrderMark)
{
    struct Case {
        std::string_view content_type;
        std::string_view bytes;
        std::string_view text;
    };
    // The charset parameter picks the decoder, and quoted or padded names are accepted. An unknown
    // name falls back to UTF-8, and a byte order mark overrides the declared charset. Invalid
    // sequences become U+FFFD, and a charset that cannot be decoded yields a single U+FFFD.
    Case const cases[] = {
        { "text/plain; charset=windows-1251", "\xCF\xF0\xE8\xE2\xB3\xF2", "Привіт" },
        { "text/plain; charset=\" CP1251 \"", "\xCF\xF0\xE8", "При" },
        { "text/plain; charset=koi8-u", "\xF0\xD2\xC9", "При" },
        { "text/plain; charset=latin1", "caf\xE9", "café" },
        { "text/plain; charset=no-such-thing", "caf\xC3\xA9", "café" },
        { "", "\xEF\xBB\xBFtext", "text" },
        { "text/plain; charset=windows-1251", "\xEF\xBB\xBF\xD0\x96", "Ж" },
        { "", "\xFF\xFE\x16\x04", "Ж" },
        { "", "\xFE\xFF\x04\x16", "Ж" },
        { "text/plain; charset=utf-16le", std::string_view("\x16\x04\x00\xD8", 4), "Ж\uFFFD" },
        { "", "bad \xC3 byte", "bad \uFFFD byte" },
        { "text/plain; charset=iso-2022-kr", "anything", "\uFFFD" },
    };
    for (auto const& test : cases) {
        // Builds a one-part body and adds a Content-Type line only when the case has one.
        std::string body = "--b\r\nContent-Disposition: form-data; name=\"t\"\r\n";
        if (!test.content_type.empty())
            body += "Content-Type: " + std::string(test.content_type) + "\r\n";
        body += "\r\n" + std::string(test.bytes) + "\r\n--b--\r\n";
        auto form = read_multipart_form(body, "b");
        ASSERT_TRUE(form.has_value()) << test.content_type;
        EXPECT_EQ(form->fields.at("t"), test.text) << test.content_type;
    }
}

TEST(ReadMultipartForm, FileNamesFromQuotedAndExtendedParameters)
{
    // Part a has a quoted filename with backslash escapes. Part b has both filename and filename*,
    // and the expected name comes from filename*.
    auto body = crlf_lines({
        "--b",
        "Content-Disposition: form-data; name=\"a\"; filename=\"C:\\dir\\say \\\"hi\\\".wav\"",
        "",
        "1",
        "--b",
        "Content-Disposition: form-data; name=\"b\"; filename=\"fallback.txt\"; "
        "filename*=UTF-8''%D0%B7%D0%B2%D1%83%D0%BA.wav",
        "",
        "2",
        "--b--",
    });
    auto form = read_multipart_form(body, "b");
    ASSERT_TRUE(form.has_value());
    // Only \" is unescaped in the file name, so the other backslashes of the path stay.
    EXPECT_EQ(form->files.at("a").file_name, "C:\\dir\\say \"hi\".wav");
    EXPECT_EQ(form->files.at("b").file_name, "звук.wav");
}

TEST(ReadMultipartForm, BrokenBodiesAreBadRequests)
{
    std::string const part = "Content-Disposition: form-data; name=\"a\"\r\n\r\nvalue\r\n";
    std::string_view const bodies[] = {
        "",
        "no boundary anywhere",
        "--other\r\n",
        // cut off before the closing boundary
        "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nvalue",
        "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nvalue\r\n",
        // headers that never end, or a line without a colon
        "--b\r\nContent-Disposition: form-data; name=\"a\"",
        "--b\r\nnot a header\r\n\r\nvalue\r\n--b--",
        // a repeated boundary line is read as a header line without a colon
        "--b\r\n--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nvalue\r\n--b--",
        // something other than CRLF or "--" after a boundary
        "--bx\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nvalue\r\n--b--",
    };
    for (auto body : bodies)
        expect_bad_request(read_multipart_form(body, "b"));
    // An empty boundary is rejected even when the body is framed with bare dashes.
    expect_bad_request(read_multipart_form("--\r\n" + part + "----", ""));
}
