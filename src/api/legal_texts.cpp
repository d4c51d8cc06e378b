/*
 * Picks the embedded agreement text by language, English for every language but Ukrainian; the
 * notices are one text for all.
 */
#include "api/legal_texts.hpp"

namespace morvane::embedded {

std::string_view eula_en();
std::string_view eula_uk();
std::string_view notices();

}

namespace morvane {

std::string_view eula_text(Language language)
{
    return language == Language::Uk ? embedded::eula_uk() : embedded::eula_en();
}

std::string_view notices_text()
{
    return embedded::notices();
}

}
