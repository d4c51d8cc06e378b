#pragma once

#include "i18n/translate.hpp"

#include <nlohmann/json.hpp>
