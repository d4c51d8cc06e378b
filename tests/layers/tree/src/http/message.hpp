#pragma once

#include "files/names.hpp"

#include "gtest/gtest.h"
