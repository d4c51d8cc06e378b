/*
 * Exercises message lookup: translate turns a dotted key into text in the current language, and
 * translate_with_args also fills "{name}" placeholders. Keys that resolve to no message come back
 * unchanged, and placeholders are filled in a single pass. Each test that switches language holds
 * a LanguageGuard for its whole body. The last test calls translate from eight threads at once.
 */
#include "i18n/translate.hpp"
#include "support/language_guard.hpp"

#include <gtest/gtest.h>
#include <thread>

using namespace morvane;
using namespace morvane::testing;

TEST(Translate, LooksUpTheCurrentLanguageThenEnglishThenTheKey)
{
    LanguageGuard guard;
    set_current_language(Language::Uk);
    EXPECT_EQ(translate("notFound.channel"), "Канал не знайдено.");
    EXPECT_EQ(translate("transcribe.error.no_words"), "У аудіо не розпізнано жодного слова.");
    // An unknown key, including the empty one, is returned as its own text.
    EXPECT_EQ(translate("no.such.key"), "no.such.key");
    EXPECT_EQ(translate(""), "");
    // Inner objects are not messages.
    EXPECT_EQ(translate("notFound"), "notFound");

    set_current_language(Language::En);
    EXPECT_EQ(translate("notFound.channel"), "Channel not found.");
    // Quotes, backslashes, angle brackets and the ellipsis character must come through byte for
    // byte.
    EXPECT_EQ(translate("invalidFolderName"),
        "The name becomes a folder name, so it cannot contain < > : \" / \\ | ? * or end with a period or a space.");
    EXPECT_EQ(translate("transcribe.preparing"), "Preparing…");
}

TEST(Translate, FillsPlaceholders)
{
    LanguageGuard guard;
    set_current_language(Language::En);
    struct Case {
        std::string got;
        std::string_view want;
    };
    // Argument values are strings, integers and a filesystem path, and each is written as text.
    // 100 and -5 come out in decimal, sign included. An argument no placeholder names is ignored,
    // and a placeholder with no argument, such as "{path}", is left as it stands.
    Case const cases[] = {
        { translate_with_args("textTooLong", { { "label", translate("label.title") }, { "max", 100 } }),
            "Title: the text is too long (maximum 100 characters)." },
        { translate_with_args("storageMissing", {}), "Channels folder not found: {path}" },
        { translate_with_args("storageMissing", { { "path", std::filesystem::path("/tmp/ch") } }),
            "Channels folder not found: /tmp/ch" },
        { translate_with_args("nameTooLong", { { "unused", "x" }, { "max", -5 } }),
            "The name is too long (maximum -5 characters)." },
        // A key no table holds is its own text, placeholders and all.
        { translate_with_args("{a} and {a}, {b}", { { "a", "1" } }), "1 and 1, {b}" },
        { translate_with_args("{{a}}", { { "a", "1" } }), "{1}" },
        { translate_with_args("{a", { { "a", "1" } }), "{a" },
        // One pass: an inserted value is never searched for placeholders again.
        { translate_with_args("{a}-{b}", { { "a", "{b}" }, { "b", "2" } }), "{b}-2" },
        { translate_with_args("{a}", { { "a", "{a}" } }), "{a}" },
    };
    // got is computed when the table is built, all in English, before the language switch that
    // follows.
    for (auto const& c : cases)
        EXPECT_EQ(c.got, c.want);

    set_current_language(Language::Uk);
    // The value carries spaces and Cyrillic, and must be inserted unchanged into the Ukrainian
    // message.
    EXPECT_EQ(translate_with_args("scenesPrompt.tooLong", { { "name", "Промпт 1" }, { "max", 2000 } }),
        "«Промпт 1»: задовгий промпт (максимум 2000 символів).");
}

TEST(Translate, LanguageSwitchAppliesToLaterMessagesOnly)
{
    LanguageGuard guard;
    set_current_language(Language::En);
    // Text taken in English stays English after the switch; only calls made later use Ukrainian.
    auto before = translate("internal");
    set_current_language(Language::Uk);
    EXPECT_EQ(before, "Internal application error.");
    EXPECT_EQ(translate("internal"), "Внутрішня помилка застосунку.");
    // language_code gives the lower-case codes "uk" and "en".
    EXPECT_EQ(language_code(Language::Uk), "uk");
    EXPECT_EQ(language_code(Language::En), "en");
}

TEST(Translate, FirstUseFromManyThreadsAtOnce)
{
    // std::jthread joins in its destructor, so threads.clear() waits for all eight threads before
    // good is read.
    std::vector<std::jthread> threads;
    std::atomic<int> good { 0 };
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // A thread counts as good only if "badRequest" resolved to a message rather than to
            // itself. All eight must succeed, so calls racing each other must each find the
            // message.
            if (translate("badRequest") != "badRequest")
                ++good;
        });
    threads.clear();
    EXPECT_EQ(good.load(), 8);
}
