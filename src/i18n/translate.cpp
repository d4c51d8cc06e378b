/*
 * Serves translated backend messages from catalogues compiled into the program. On the first
 * lookup both embedded catalogues are parsed, and the nested "server" section of each is flattened
 * into a table of dotted keys. After that the tables are only read. The current language is a
 * process-wide atomic byte that each lookup reads. A lookup tries that language's table, then
 * English, then returns the key itself. Placeholder filling works on whatever text the lookup
 * found.
 */
#include "i18n/translate.hpp"

#include "i18n/catalogues.hpp"

#include "json/json.hpp"
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace morvane {

namespace {

    // The transparent hash, together with std::equal_to<>, lets find take a string_view directly
    // without building a std::string key.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view> {}(key); }
    };

    using MessageTable = std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>>;

    // Holds the language as one byte. Relaxed loads and stores are used because no other data is
    // ordered through it.
    std::atomic<uint8_t> g_current_language { static_cast<uint8_t>(Language::En) };

    // Walks objects depth first and joins names with ".", so {"errors":{"missing":"…"}} becomes
    // "errors.missing". Numbers, arrays, booleans and null are ignored, and a later key with the
    // same dotted name overwrites.
    void flatten_translations(Json const& value, std::string const& prefix, MessageTable& table)
    {
        if (value.is_string()) {
            table.insert_or_assign(prefix, value.get_ref<std::string const&>());
            return;
        }
        if (!value.is_object())
            return;
        for (auto const& [name, child] : value.items())
            flatten_translations(child, prefix.empty() ? name : prefix + "." + name, table);
    }

    MessageTable load_translation_table(std::string_view document)
    {
        auto parsed = parse_json(skip_byte_order_marks(document));
        if (!parsed) {
            // The catalogues are part of the program; a broken one is a build fault.
            std::fputs("некоректний файл перекладу\n", stderr);
            std::abort();
        }
        MessageTable table;
        // Only the "server" section is loaded. A catalogue without it yields an empty table, so
        // every lookup falls through to English or to the key.
        if (auto const* server = json_member(*parsed, "server"))
            flatten_translations(*server, "", table);
        return table;
    }

    using MessageTables = std::array<MessageTable, 2>;

    MessageTables const& message_tables()
    {
        // A function-local static, so both tables are built once, on first use, with thread-safe
        // initialisation. Index 0 is English and index 1 Ukrainian, matching the enum values.
        static MessageTables const tables {
            load_translation_table(embedded::catalogue_en()),
            load_translation_table(embedded::catalogue_uk()),
        };
        return tables;
    }

    std::string_view lookup(std::string_view key)
    {
        auto const& tables = message_tables();
        // current_language returns only En or Uk, so the index is always 0 or 1.
        auto const& current = tables[static_cast<std::size_t>(current_language())];
        if (auto it = current.find(key); it != current.end())
            return it->second;
        auto const& english = tables[static_cast<std::size_t>(Language::En)];
        if (auto it = english.find(key); it != english.end())
            return it->second;
        return key;
    }

}

Language current_language()
{
    // Any stored byte other than Uk's reads as En, which keeps table indexing in range.
    return g_current_language.load(std::memory_order_relaxed) == static_cast<uint8_t>(Language::Uk) ? Language::Uk
                                                                                                    : Language::En;
}

void set_current_language(Language language)
{
    g_current_language.store(static_cast<uint8_t>(language), std::memory_order_relaxed);
}

std::string_view language_code(Language language)
{
    return language == Language::Uk ? "uk" : "en";
}

std::string translate(std::string_view key)
{
    return std::string(lookup(key));
}

std::string translate_with_args(std::string_view key, std::initializer_list<MessageArg> args)
{
    std::string_view text = lookup(key);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto open = text.find('{', pos);
        if (open == std::string_view::npos)
            break;
        out.append(text, pos, open - pos);
        auto close = text.find('}', open + 1);
        if (close == std::string_view::npos) {
            // An unclosed "{" ends filling, and the rest of the text, from that brace on, is
            // copied unchanged.
            pos = open;
            break;
        }
        auto name = text.substr(open + 1, close - open - 1);
        MessageArg const* match = nullptr;
        for (auto const& arg : args) {
            if (arg.name == name) {
                match = &arg;
                break;
            }
        }
        if (match) {
            out += match->value;
            pos = close + 1;
        } else {
            out += '{';
            pos = open + 1;
        }
    }
    out.append(text.substr(pos));
    return out;
}

}
