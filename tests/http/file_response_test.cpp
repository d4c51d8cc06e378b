/*
 * Exercises serve_file_range, which turns an ApiRequest with an optional Range header and a
 * FileDescription into either an HttpResponse or an AppError. Each test writes real files into a
 * ScratchDir, then compares the status, the Content-Range and Content-Length headers, and the body
 * bytes. response_bytes reads the body whether it is held in memory or streamed from the file.
 * Several cases make the described size disagree with the file on disk, to check that the answer
 * follows the file that was actually opened.
 */
#include "http/byte_range.hpp"
#include "http/file_response.hpp"
#include "support/response_bytes.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::testing;

namespace {

// Letters cycle from a to z, so slices at different offsets differ; for example, byte 27 is 'b'.
std::string pattern_bytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

ApiRequest request_with_range(std::optional<std::string> range)
{
    ApiRequest request;
    request.method = "GET";
    // With no range the request carries no header at all, which is how the whole-file cases are
    // built.
    if (range)
        request.request.headers.emplace_back("range", *range);
    return request;
}

std::string header_or_none(HttpResponse const& response, std::string_view name)
{
    // A missing header becomes the text "none", so the tables can expect an absent header as a
    // plain string.
    return std::string(response.header(name).value_or("none"));
}

}

TEST(ServeFileRange, AnswersTheRangeTableForAHundredByteFile)
{
    ScratchDir dir;
    auto const content = pattern_bytes(100);
    morvane::testing::write_bytes(dir / "f.bin", content);
    FileDescription const file { dir / "f.bin", "application/octet-stream", 100 };

    // body_from and body_size select the expected body out of content; 0 and 0 stand for an empty
    // body.
    struct Case {
        std::string range;
        uint16_t status;
        std::string content_range;
        std::string content_length;
        std::size_t body_from;
        std::size_t body_size;
    };
    Case const cases[] = {
        { "bytes=0-9", 206, "bytes 0-9/100", "10", 0, 10 },
        { "bytes=90-200", 206, "bytes 90-99/100", "10", 90, 10 },
        { "bytes=-10", 206, "bytes 90-99/100", "10", 90, 10 },
        { "bytes=-500", 206, "bytes 0-99/100", "100", 0, 100 },
        { "bytes=+5-+9", 206, "bytes 5-9/100", "5", 5, 5 },
        { "bytes=99-99", 206, "bytes 99-99/100", "1", 99, 1 },
        { "bytes=100-", 416, "bytes */100", "none", 0, 0 },
        { "bytes=5-3", 416, "bytes */100", "none", 0, 0 },
        { "bytes=-0", 416, "bytes */100", "none", 0, 0 },
        { "bytes=-", 200, "none", "100", 0, 100 },
        { "bytes=a-b", 200, "none", "100", 0, 100 },
        { "bytes=0-1,5-6", 200, "none", "100", 0, 100 },
        { "Bytes=0-1", 200, "none", "100", 0, 100 },
        { "bytes= 0-1", 200, "none", "100", 0, 100 },
        { "items=0-1", 200, "none", "100", 0, 100 },
        { "bytes=5", 200, "none", "100", 0, 100 },
        { "bytes=+-5", 200, "none", "100", 0, 100 },
        { "bytes=--5", 200, "none", "100", 0, 100 },
        { "bytes=18446744073709551616-", 200, "none", "100", 0, 100 },
        { "bytes=18446744073709551615-", 416, "bytes */100", "none", 0, 0 },
        { "bytes=0-18446744073709551615", 206, "bytes 0-99/100", "100", 0, 100 },
        { "bytes=0-\xC3\xA9", 200, "none", "100", 0, 100 },
    };
    for (auto const& test : cases) {
        auto response = serve_file_range(request_with_range(test.range), file);
        ASSERT_TRUE(response.has_value()) << test.range;
        EXPECT_EQ(response->status, test.status) << test.range;
        EXPECT_EQ(header_or_none(*response, "Content-Range"), test.content_range) << test.range;
        EXPECT_EQ(header_or_none(*response, "Content-Length"), test.content_length) << test.range;
        EXPECT_EQ(response_bytes(*response), content.substr(test.body_from, test.body_size)) << test.range;
    }
}

TEST(ServeFileRange, EveryAnswerCarriesTheFileHeadInOrder)
{
    ScratchDir dir;
    morvane::testing::write_bytes(dir / "a.mp3", "abc");
    FileDescription const file { dir / "a.mp3", "audio/mpeg", 3 };
    for (auto range : { std::optional<std::string>(), std::optional<std::string>("bytes=1-"),
             std::optional<std::string>("bytes=9-") }) {
        auto response = serve_file_range(request_with_range(range), file);
        ASSERT_TRUE(response.has_value());
        // At least five headers: the four fixed ones first, then at least one that depends on the
        // answer.
        ASSERT_GE(response->headers.size(), 5u);
        HeaderList const head(response->headers.begin(), response->headers.begin() + 4);
        EXPECT_EQ(head,
            (HeaderList { { "Content-Type", "audio/mpeg" }, { "Accept-Ranges", "bytes" },
                { "X-Content-Type-Options", "nosniff" },
                { "Cache-Control", "private, max-age=31536000, immutable" } }));
    }
}

TEST(ServeFileRange, OpenRangeIsServedInPiecesOfEightMebibytes)
{
    ScratchDir dir;
    // 20 MiB is 20971520 bytes, which is more than two pieces of 8 MiB.
    constexpr uint64_t size = 20 * 1024 * 1024;
    auto const content = pattern_bytes(size);
    morvane::testing::write_bytes(dir / "big.mp4", content);
    FileDescription const file { dir / "big.mp4", "video/mp4", size };

    // An open range gets at most 8388608 bytes, so the first answer stops at byte 8388607 and not
    // at the end of the file.
    auto first = serve_file_range(request_with_range("bytes=0-"), file);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->status, 206);
    EXPECT_EQ(header_or_none(*first, "Content-Range"), "bytes 0-8388607/20971520");
    EXPECT_EQ(first->body.size(), 8388608u);
    EXPECT_TRUE(first->body == content.substr(0, 8388608));

    // 16777216 is two pieces of 8 MiB. The remaining 4194304 bytes are less than a piece, so this
    // answer runs to the last byte, 20971519.
    auto last = serve_file_range(request_with_range("bytes=16777216-"), file);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(header_or_none(*last, "Content-Range"), "bytes 16777216-20971519/20971520");
    EXPECT_TRUE(last->body == content.substr(16777216));
}

TEST(ServeFileRange, EmptyFileIsAnsweredWholeWhateverTheRange)
{
    ScratchDir dir;
    morvane::testing::write_bytes(dir / "empty", "");
    FileDescription const file { dir / "empty", "text/plain", 0 };
    // Against a non-empty file each of these ranges would be satisfiable. With size 0, none of
    // them gets a 206 or a 416.
    for (auto range : { "bytes=0-0", "bytes=-1", "bytes=0-" }) {
        auto response = serve_file_range(request_with_range(std::string(range)), file);
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(response->status, 200) << range;
        EXPECT_EQ(header_or_none(*response, "Content-Length"), "0");
        EXPECT_TRUE(response_bytes(*response).empty());
    }
}

// The description says 100 bytes but the file now holds 50: the headers must not promise
// bytes that the body does not carry.
TEST(ServeFileRange, FileThatShrankSinceItWasDescribedPromisesOnlyWhatItCarries)
{
    ScratchDir dir;
    auto const content = pattern_bytes(50);
    morvane::testing::write_bytes(dir / "f", content);
    // The description says 100 bytes, but the file holds only 50.
    FileDescription const file { dir / "f", "application/octet-stream", 100 };

    // 40-59 is clamped to the bytes actually present: 40-49, ten bytes, out of a total of 50.
    auto partly = serve_file_range(request_with_range("bytes=40-59"), file);
    ASSERT_TRUE(partly.has_value());
    EXPECT_EQ(partly->status, 206);
    EXPECT_EQ(header_or_none(*partly, "Content-Range"), "bytes 40-49/50");
    EXPECT_EQ(header_or_none(*partly, "Content-Length"), "10");
    EXPECT_EQ(partly->body, content.substr(40));

    // 60 lies inside the described 100 bytes but past the real 50, so the 416 reports the real
    // length.
    auto beyond = serve_file_range(request_with_range("bytes=60-"), file);
    ASSERT_TRUE(beyond.has_value());
    EXPECT_EQ(beyond->status, 416);
    EXPECT_EQ(header_or_none(*beyond, "Content-Range"), "bytes */50");
    EXPECT_TRUE(beyond->body.empty());

    auto whole = serve_file_range(request_with_range(std::nullopt), file);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(header_or_none(*whole, "Content-Length"), "50");
    EXPECT_EQ(response_bytes(*whole), content);
}

TEST(ServeFileRange, MissingFileIsInternal)
{
    ScratchDir dir;
    // The file is never written, so opening it fails with error 2 (no such file). The error
    // message must carry that code.
    FileDescription const file { dir / "gone", "image/png", 10 };
    for (auto range : { std::optional<std::string>(), std::optional<std::string>("bytes=0-1") }) {
        auto response = serve_file_range(request_with_range(range), file);
        ASSERT_FALSE(response.has_value());
        EXPECT_EQ(response.error().kind, AppError::Kind::Internal);
        EXPECT_NE(response.error().message.find("(os error 2)"), std::string::npos) << response.error().message;
    }
    // A range beyond the described size needs no file at all.
    auto unsatisfiable = serve_file_range(request_with_range("bytes=50-"), file);
    ASSERT_TRUE(unsatisfiable.has_value());
    EXPECT_EQ(unsatisfiable->status, 416);
}

// The whole file goes out as it is read: the answer promises the length the file had when
// it was opened, and carries exactly that many bytes or fails.
TEST(ServeFileRange, WholeFileIsStreamedAtItsLengthWhenOpened)
{
    ScratchDir dir;
    auto const content = pattern_bytes(3000);
    morvane::testing::write_bytes(dir / "f", content);
    // The description says 1000 bytes but 3000 are written. The whole-file answer uses the 3000
    // found when the file is opened.
    FileDescription const file { dir / "f", "video/mp4", 1000 };

    auto grown = serve_file_range(request_with_range(std::nullopt), file);
    ASSERT_TRUE(grown.has_value());
    ASSERT_TRUE(grown->file_body.has_value());
    EXPECT_TRUE(grown->body.empty());
    EXPECT_EQ(header_or_none(*grown, "Content-Length"), "3000");
    // Growing the file after it was opened does not change what is sent: exactly the 3000 bytes.
    std::filesystem::resize_file(dir / "f", 5000);
    EXPECT_EQ(response_bytes(*grown), content);

    morvane::testing::write_bytes(dir / "f", content);
    auto shrunk = serve_file_range(request_with_range(std::nullopt), file);
    ASSERT_TRUE(shrunk.has_value());
    // After the file shrinks to 2000 bytes, the first 1024-byte read still succeeds. The read at
    // 1024 would need bytes up to 2048 and fails, naming how far the file got.
    std::filesystem::resize_file(dir / "f", 2000);
    auto const& body = *shrunk->file_body;
    std::string piece(1024, '\0');
    EXPECT_EQ(body.read_at(0, piece), 1024u);
    EXPECT_EQ(piece, content.substr(0, 1024));
    auto failed = body.read_at(1024, piece);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind, AppError::Kind::Internal);
    EXPECT_EQ(failed.error().message, "the file ended after 2000 of its 3000 bytes");
    // Offset 3000 is the length the file had when opened, so there is nothing left to read: 0
    // bytes and no error.
    EXPECT_EQ(body.read_at(3000, piece), 0u);
}
