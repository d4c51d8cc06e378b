/*
 * Unit checks of the form helpers: name and text-length validation, picture parts accepted by
 * content and size, and find_image serving picture files, including ranges.
 */
#include "api/form_checks.hpp"
#include "i18n/translate.hpp"
#include "support/repeat.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::testing;

TEST(ValidateName, TrimsAndCountsCharacters)
{
    EXPECT_EQ(validate_name("  Travel  "), "Travel");
    // The 100 limit counts characters, not bytes, so 100 two-byte letters pass.
    EXPECT_EQ(validate_name(repeat("я", 100)), repeat("я", 100)); // 200 bytes
    EXPECT_EQ(validate_name("   ").error(), AppError::validation(translate("nameRequired"), "name"));
    EXPECT_EQ(validate_name(std::nullopt).error().message, translate("nameRequired"));
    // 101 characters is one past the limit and is refused on the name field.
    auto const long_name = validate_name(repeat("я", 101));
    ASSERT_FALSE(long_name);
    EXPECT_EQ(long_name.error().field, "name");
    set_current_language(Language::En);
    EXPECT_EQ(long_name.error().message, "The name is too long (maximum 100 characters).");
}

TEST(ValidateTextLength, NormalisesLineEndsBeforeCounting)
{
    set_current_language(Language::En);
    EXPECT_EQ(validate_text_length("a\r\nb", "script", 10), "a\nb");
    // CRLF becomes LF and trailing blanks are trimmed before counting, so 50000 "ж" fit exactly
    // and give 100000 bytes.
    EXPECT_EQ(validate_text_length(repeat("ж", 50000) + "\r\n  ", "script", 50000)->size(), 100000u);
    // No text gives an empty string, even with a limit of 0.
    EXPECT_EQ(validate_text_length(std::nullopt, "script", 0), "");
    auto const too_long = validate_text_length(repeat("a", 50001), "script", 50000);
    EXPECT_EQ(
        too_long.error(), AppError::validation("Script: the text is too long (maximum 50000 characters).", "script"));
    // A field with no label shows its raw key, "label.unknownField", in the message.
    EXPECT_EQ(validate_text_length("abc", "unknownField", 2).error().message,
        "label.unknownField: the text is too long (maximum 2 characters).");
}

TEST(ImagePart, TakesPicturesByContentUpTo2MiB)
{
    // Exactly max_image_bytes long and starting with the PNG signature, so it sits on the size
    // limit.
    std::string const png = "\x89PNG" + std::string(max_image_bytes - 4, 'p');
    FormData form;
    form.files["empty"] = { "a.png", "" };
    form.files["exact"] = { "photo.jpg", png };
    form.files["over"] = { "a.png", png + "p" };
    form.files["html"] = { "a.png", "<html></html>" };
    // A missing part and an empty file both give no picture rather than an error; the type comes
    // from the content even when the file name says jpg.
    EXPECT_EQ(*image_part(form, "missing"), std::nullopt);
    EXPECT_EQ(*image_part(form, "empty"), std::nullopt);
    EXPECT_EQ((*image_part(form, "exact"))->mime, "image/png");
    EXPECT_EQ(image_part(form, "over").error(), AppError::validation(translate("imageTooBig"), "over"));
    EXPECT_EQ(image_part(form, "html").error(), AppError::validation(translate("imageFormats"), "html"));
}

TEST(FindImage, AnswersOnlyReadablePictureFiles)
{
    ScratchDir dir { "find-image" };
    write_bytes(dir / "thumbnail.jpg", "0123456789");
    write_bytes(dir / "thumbnail.bmp", "x");
    std::filesystem::create_directory(dir / "folder.png");
    ApiRequest request;
    // The lower-case range header name is still honoured.
    request.request.headers = { { "range", "bytes=2-4" } };
    auto const part = find_image(request, dir / "thumbnail.jpg");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, "234");
    EXPECT_EQ(part->header("Content-Type"), "image/jpeg");
    // No path, an unsupported .bmp, a missing file, and a folder named like a picture all give
    // notFound.image.
    for (auto const& path : std::initializer_list<std::optional<std::filesystem::path>> {
             std::nullopt, dir / "thumbnail.bmp", dir / "gone.png", dir / "folder.png" })
        EXPECT_EQ(find_image(request, path).error(), AppError::not_found(translate("notFound.image")));
}
