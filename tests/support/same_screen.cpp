/*
 * Checks emulated screens for tests, comparing two cell by cell or searching one row by row, with
 * VtermScreen's rows and columns counted from 1.
 */
#include "support/same_screen.hpp"

namespace orbiconf::testing {

::testing::AssertionResult same_screen(const VtermScreen& expected, const VtermScreen& actual) {
    for (int row = 1; row <= 25; ++row) {
        // Text goes before reverse video within a row, so a row that differs in both is reported
        // by its text.
        if (expected.row(row) != actual.row(row)) {
            return ::testing::AssertionFailure()
                   << "row " << row << ": expected \"" << expected.trimmed_row(row) << "\", got \""
                   << actual.trimmed_row(row) << "\"";
        }
        for (int column = 1; column <= 80; ++column) {
            if (expected.reverse(row, column) != actual.reverse(row, column)) {
                return ::testing::AssertionFailure()
                       << "reverse video differs at (" << row << ", " << column << ")";
            }
        }
    }
    // Compared last: a cursor failure means that all 25 rows already matched.
    if (expected.cursor_row() != actual.cursor_row() ||
        expected.cursor_column() != actual.cursor_column()) {
        return ::testing::AssertionFailure()
               << "cursor at (" << actual.cursor_row() << ", " << actual.cursor_column()
               << "), expected (" << expected.cursor_row() << ", " << expected.cursor_column()
               << ")";
    }
    return ::testing::AssertionSuccess();
}

int row_holding(const VtermScreen& screen, const std::string& text) {
    for (int row = 1; row <= 25; ++row) {
        // The text must lie within one row, as rows are searched separately; an empty text matches
        // row 1.
        if (screen.row(row).find(text) != std::string::npos) return row;
    }
    return 0;
}

}  // namespace orbiconf::testing
