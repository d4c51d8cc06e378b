/*
 * Checks the two embedded message catalogues, English and Ukrainian, both as raw bytes and as
 * parsed JSON. The first test fixes their file form: no byte order mark, CRLF line ends, and a
 * start of "{", CRLF, two spaces and "ui". It also requires exactly the top-level members "ui"
 * then "server". The second test flattens each tree into dotted keys, each carrying its leaf's
 * JSON type and placeholder names. Every key must then exist in both languages with the same type
 * and placeholders, and the "server" leaves must come in the same order in both.
 */
#include "i18n/catalogues.hpp"

#include "json/json.hpp"
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace morvane;

namespace {

// What a flattened catalogue entry is compared on: the library's name for its JSON type and, for
// strings only, the set of placeholder names.
struct Leaf {
    std::string type;
    std::set<std::string> placeholders;
};

// "{name}" placeholders of a text; "{{name}}" counts as "name" too, so either style compares.
std::set<std::string> placeholders_of(std::string_view text)
{
    std::set<std::string> names;
    // Each '{' starts a candidate whose name runs to the next '}'. For "{{a}}" the first '{'
    // yields "{a", which is dropped because it holds a brace, and the second '{' yields "a".
    for (auto open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        auto close = text.find('}', open + 1);
        // An unclosed brace ends the scan, so "{x} {y" gives only "x".
        if (close == std::string_view::npos)
            break;
        auto name = text.substr(open + 1, close - open - 1);
        if (!name.empty() && name.find('{') == std::string_view::npos)
            names.emplace(name);
    }
    return names;
}

// Walks the tree depth first and appends one entry per non-object value, so arrays, numbers and
// strings are all leaves. Entries follow the order of items(), which the order check at the end of
// the second test relies on. With an empty prefix every key starts with ".".
void collect(Json const& value, std::string const& path, std::vector<std::pair<std::string, Leaf>>& out)
{
    if (value.is_object()) {
        for (auto const& [name, child] : value.items())
            collect(child, path + "." + name, out);
        return;
    }
    // A string in one language and a number in the other get different type names here, so the
    // type comparison catches them.
    Leaf leaf { value.type_name(), {} };
    if (value.is_string())
        leaf.placeholders = placeholders_of(value.get_ref<std::string const&>());
    out.emplace_back(path, std::move(leaf));
}

// A parse failure is recorded as a test failure, but an empty object is returned so the caller
// keeps running and reports what else it can.
Json parse_catalogue(std::string_view bytes)
{
    auto parsed = parse_json(bytes);
    EXPECT_TRUE(parsed.has_value()) << parsed.error();
    return parsed.value_or(Json::object());
}

}

TEST(Catalogues, KeepTheirFileForm)
{
    for (auto bytes : { embedded::catalogue_en(), embedded::catalogue_uk() }) {
        // The three bytes are the UTF-8 byte order mark.
        EXPECT_FALSE(bytes.starts_with("\xEF\xBB\xBF"));
        EXPECT_TRUE(bytes.starts_with("{\r\n  \"ui\": "));
        EXPECT_TRUE(bytes.ends_with("}\r\n"));
        // Every LF must be preceded by a CR. ASSERT stops the test at the first bare LF and
        // reports its offset.
        for (std::size_t i = bytes.find('\n'); i != std::string_view::npos; i = bytes.find('\n', i + 1))
            ASSERT_EQ(bytes[i - 1], '\r') << "bare LF at byte " << i;
        auto doc = parse_catalogue(bytes);
        ASSERT_TRUE(doc.is_object());
        std::vector<std::string> members;
        // Names are collected in iteration order, so the vector comparison requires exactly "ui"
        // and "server" in that order.
        for (auto const& [name, _] : doc.items())
            members.push_back(name);
        EXPECT_EQ(members, (std::vector<std::string> { "ui", "server" }));
        EXPECT_TRUE(doc["ui"].is_object());
        EXPECT_TRUE(doc["server"].is_object());
    }
}

TEST(Catalogues, BothLanguagesHaveTheSameKeysAndPlaceholders)
{
    auto en = parse_catalogue(embedded::catalogue_en());
    auto uk = parse_catalogue(embedded::catalogue_uk());
    for (std::string part : { "ui", "server" }) {
        std::vector<std::pair<std::string, Leaf>> en_leaves, uk_leaves;
        collect(en[part], part, en_leaves);
        collect(uk[part], part, uk_leaves);
        // Indexing the Ukrainian leaves by key lets each English key be matched and then erased.
        // Whatever remains afterwards exists only in Ukrainian.
        std::map<std::string, Leaf> uk_by_key(uk_leaves.begin(), uk_leaves.end());
        for (auto const& [key, leaf] : en_leaves) {
            auto it = uk_by_key.find(key);
            if (it == uk_by_key.end()) {
                // continue skips the type and placeholder comparisons for a key missing from one
                // language.
                ADD_FAILURE() << key << " is missing in Ukrainian";
                continue;
            }
            EXPECT_EQ(leaf.type, it->second.type) << key;
            EXPECT_EQ(leaf.placeholders, it->second.placeholders) << key;
            uk_by_key.erase(it);
        }
        for (auto const& [key, _] : uk_by_key)
            ADD_FAILURE() << key << " is missing in English";
    }
    // The backend's part also keeps one order, so the two files read side by side.
    std::vector<std::pair<std::string, Leaf>> en_server, uk_server;
    // Both trees get the same empty prefix and are collected in iteration order, so comparing keys
    // position by position checks that the two files list them in one order.
    collect(en["server"], "", en_server);
    collect(uk["server"], "", uk_server);
    // Fixes the number of server leaves at 94, so adding or removing a backend message means
    // updating this count.
    ASSERT_EQ(en_server.size(), 94u);
    ASSERT_EQ(uk_server.size(), en_server.size());
    for (std::size_t i = 0; i < en_server.size(); ++i)
        EXPECT_EQ(en_server[i].first, uk_server[i].first);
}
