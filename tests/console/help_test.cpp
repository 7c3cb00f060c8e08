/*
 * Checks the geometry of the help box for short, wide, long and empty texts and several cursor
 * rows. help_box turns a text and a cursor row into placed lines, which must form a rectangle
 * within the screen.
 */
#include "console/help.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbiconf::console {
namespace {

// The box stays on the 25 x 80 screen whatever the texts, and keeps clear of the cursor's
// row (where a question waits) when there is room above or below it.
TEST(HelpBox, FitsTheScreenAndKeepsClearOfTheCursorRow) {
    const std::string long_line(200, 'x');
    const struct {
        const char* name;
        std::size_t lines;
        std::size_t width;
        int cursor_row;
        bool cursor_row_clear;
    } cases[] = {
        {"a few short lines, cursor on row 12", 3, 20, 12, true},
        {"a few lines, cursor on row 1", 3, 20, 1, true},
        {"a few lines, cursor on row 25", 3, 20, 25, true},
        {"lines wider than the screen", 4, 200, 20, true},
        {"more lines than the screen holds", 60, 30, 13, false},
        {"no line of its own", 0, 0, 12, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lines are views into long_line, which therefore has to outlive the box.
        std::vector<std::string_view> lines(c.lines,
                                            std::string_view(long_line).substr(0, c.width));
        const HelpText help{"Titre", lines};
        const std::vector<OverlayLine> box = help_box(help, c.cursor_row);
        // The box is indexed from its end below, so fewer than two lines must stop the test here.
        ASSERT_GE(box.size(), 2u);
        for (const OverlayLine& line : box) {
            EXPECT_GE(line.row, 1);
            EXPECT_LE(line.row, kScreenRows);
            EXPECT_GE(line.column, 1);
            // The last column used: a line of 80 at column 1 gives 80 and just fits.
            EXPECT_LE(line.column - 1 + static_cast<int>(line.text.size()), kScreenColumns);
            EXPECT_EQ(line.text.size(), box.front().text.size());
            // Sixty lines need the full height, so there the cursor's row may be covered.
            if (c.cursor_row_clear) {
                EXPECT_NE(line.row, c.cursor_row);
            }
        }
        // The way back sits on the last line but one, and must survive even when the text is too
        // long to fit.
        EXPECT_NE(box[box.size() - 2].text.find("Une touche pour revenir"), std::string::npos);
        EXPECT_NE(box.front().text.find(" Titre "), std::string::npos);
    }
}

}  // namespace
}  // namespace orbiconf::console
