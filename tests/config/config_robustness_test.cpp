/*
 * Feeds the config reader random and damaged files to show that loading never crashes and that any
 * text parse_config_text refuses loads as the default Config. Deep nesting must be refused without
 * crashing.
 */
#include "config/config.hpp"
#include "config/config_format.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>
#include <random>

using namespace morvane;
using namespace morvane::testing;

namespace {

std::string random_bytes(std::mt19937& random, std::size_t size)
{
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

}

TEST(ConfigRobustness, RandomAndMangledFilesGiveDefaultsOrAConfig)
{
    // A fixed seed makes every run see the same 300 files.
    std::mt19937 random(20261216);
    std::string const valid
        = R"({"baseFolder":"/x","whisperModel":"small","whisperLanguage":"uk","language":"uk",)"
          R"("elevenLabsKeys":[{"id":"a","name":"b","key":"enc:v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},)"
          R"(["c","d","sk"]],"eulaAccepted":"v"})";
    ScratchDir dir;
    auto const path = dir / "config.json";
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        // One round in three is pure noise of up to 511 bytes.
        if (round % 3 == 0) {
            bytes = random_bytes(random, random() % 512);
        } else {
            // A valid file with a few bytes changed, cut short or doubled.
            bytes = valid;
            for (int flips = 1 + random() % 4; flips > 0; --flips)
                bytes[random() % bytes.size()] = static_cast<char>(random() & 0xFF);
            // Rounds with remainder 2 also get a random-length prefix of the text put in front of
            // it.
            if (round % 3 == 2)
                bytes = bytes.substr(0, random() % bytes.size()) + bytes;
        }
        write_bytes(path, bytes);
        auto store = load_config(path, dir / "secret.key");
        auto const config = current_config(*store);
        // Text the reader accepts may load as anything; only refused text has a fixed outcome.
        if (!parse_config_text(bytes)) {
            EXPECT_EQ(config, Config {});
        }
    }
}

TEST(ConfigRobustness, DeepNestingIsRefusedWithoutCrashing)
{
    // Both depths must be refused, inside an ignored field and inside the key list alike.
    for (std::size_t depth : { 600u, 100000u }) {
        std::string nested = R"({"baseFolder":"x","extra":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
        EXPECT_FALSE(parse_config_text(nested).has_value());
        std::string records = R"({"elevenLabsKeys":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
        EXPECT_FALSE(parse_config_text(records).has_value());
    }
}
