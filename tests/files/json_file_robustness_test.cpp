/*
 * Feeds the file readers random bytes and extreme nesting, and checks that reading a present file
 * never crashes. JSON reading either fails or yields an object, and text reading always yields
 * text.
 */
#include "files/json_file.hpp"
#include "files/text_file.hpp"
#include "support/scratch_dir.hpp"
#include "text/utf8_repair.hpp"

#include <gtest/gtest.h>
#include <random>

using namespace morvane;
using namespace morvane::testing;

TEST(FileReadRobustness, RandomBytesAndDeepNestingNeverCrash)
{
    // The fixed seed makes the 200 random inputs, each 0 to 299 bytes long, the same on every run.
    std::mt19937 random(4242);
    ScratchDir dir;
    auto const path = dir / "settings.json";
    // The explicit length of 9 keeps the NUL inside the last string.
    std::vector<std::string> inputs = {
        std::string(200000, '['),
        std::string(100000, '{'),
        "{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}",
        "\xEF\xBB\xBF\xEF\xBB",
        std::string("{\"a\":\"\0\"}", 9),
    };
    for (int i = 0; i < 200; ++i) {
        std::string bytes(random() % 300, '\0');
        for (auto& byte : bytes)
            byte = static_cast<char>(random() & 0xFF);
        inputs.push_back(std::move(bytes));
    }
    for (auto const& bytes : inputs) {
        write_bytes(path, bytes);
        ::testing::internal::CaptureStderr();
        auto object = read_json_object_file(path);
        ::testing::internal::GetCapturedStderr();
        // Either a read error (not UTF-8) or an object; never absent for a present file.
        if (object.has_value()) {
            ASSERT_TRUE(object->has_value());
            EXPECT_TRUE((*object)->is_object());
        }
        auto text = read_optional_text(path);
        ASSERT_TRUE(text.has_value() && text->has_value());
        EXPECT_TRUE(repair_utf8(**text));
    }
}
