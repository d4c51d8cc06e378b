#pragma once

// The backend's messages in the current language, with English and then the key itself
// as fallbacks.

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace morvane {

enum class Language : uint8_t {
    En = 0,
    Uk = 1,
};

Language current_language();
void set_current_language(Language language);
std::string_view language_code(Language language);

struct MessageArg {
    std::string name;
    std::string value;

    MessageArg(std::string name, std::string value) : name(std::move(name)), value(std::move(value)) { }
    MessageArg(std::string name, char const* value) : name(std::move(name)), value(value) { }
    MessageArg(std::string name, std::string_view value) : name(std::move(name)), value(value) { }
    MessageArg(std::string name, std::filesystem::path const& value) : name(std::move(name)), value(value.string()) { }
    template<std::integral Integer>
    MessageArg(std::string name, Integer value) : name(std::move(name))
                                                , value(std::to_string(value))
    {
    }
};

std::string translate(std::string_view key);

// Placeholders "{name}" are filled in one pass: a value is never searched again.
std::string translate_with_args(std::string_view key, std::initializer_list<MessageArg> args);

}
