#pragma once

// Puts the process-wide message language back as it was when the test is done with it.

#include "i18n/translate.hpp"

namespace morvane::testing {

struct LanguageGuard {
    Language saved { current_language() };
    ~LanguageGuard() { set_current_language(saved); }
};

}
