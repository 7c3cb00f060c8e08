#pragma once

#include <gtest/gtest.h>

#include "support/vterm_screen.hpp"

namespace orbiconf::testing {

// Every cell the same (character and reverse video) and the cursor at the same place; the
// failure names the first cell that differs.
::testing::AssertionResult same_screen(const VtermScreen& expected, const VtermScreen& actual);

// The first row holding text, 0 when none does.
int row_holding(const VtermScreen& screen, const std::string& text);

}  // namespace orbiconf::testing
