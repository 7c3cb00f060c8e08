// The screen mirror at the right and bottom edges, where a terminal defers the wrap: a
// glyph in column 80 leaves the cursor there, and only the next glyph wraps (and, on row
// 25, scrolls). The mirror is what Ctrl+L and a resume redraw, so it must agree with the
// terminal cell for cell, and its redraw must not scroll the screen either.
#include "console/screen_mirror.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

using console::Console;

// Every row numbered, so that a scroll shows.
void number_rows(Console& console) {
    for (int row = 1; row <= 25; ++row) {
        console.set_cursor(row, 1);
        console.print_formatted("ligne %02d", row);
    }
}

// The mirror and the emulator agree on every cell, reverse video and cursor.
::testing::AssertionResult agree(const console::ScreenMirror& mirror, const VtermScreen& screen) {
    for (int row = 1; row <= 25; ++row) {
        if (mirror.row_text(row) != screen.row(row)) {
            return ::testing::AssertionFailure()
                   << "row " << row << ": mirror \"" << mirror.row_text(row) << "\", terminal \""
                   << screen.row(row) << "\"\n"
                   << screen.dump();
        }
        for (int column = 1; column <= 80; ++column) {
            if (mirror.cell(row, column).reverse != screen.reverse(row, column)) {
                return ::testing::AssertionFailure()
                       << "reverse video differs at " << row << "," << column;
            }
        }
    }
    if (mirror.row() != screen.cursor_row() || mirror.column() != screen.cursor_column()) {
        return ::testing::AssertionFailure()
               << "cursor: mirror " << mirror.row() << "," << mirror.column() << ", terminal "
               << screen.cursor_row() << "," << screen.cursor_column();
    }
    return ::testing::AssertionSuccess();
}

TEST(ScreenMirror, AgreesWithTheTerminalAtTheRightAndBottomEdges) {
    struct Case {
        const char* what;
        std::function<void(Console&)> draw;
        // Expected cells, checked on top of the agreement with the emulator.
        int row;
        int column;
        const char* text;
    };
    const Case cases[] = {
        {"a full row leaves the cursor on column 80",
         [](Console& c) {
             c.set_cursor(3, 1);
             c.put_text(std::string(80, 'a'));
         },
         4, 1, "ligne 04"},
        {"the next glyph goes to the next row",
         [](Console& c) {
             c.set_cursor(3, 1);
             c.put_text(std::string(80, 'a') + "b");
         },
         4, 1, "bigne 04"},
        {"the last cell of the screen does not scroll",
         [](Console& c) {
             c.set_cursor(25, 80);
             c.reverse_on();
             c.put_text("Z");
         },
         1, 1, "ligne 01"},
        {"a glyph after the last cell scrolls",
         [](Console& c) {
             c.set_cursor(25, 80);
             c.put_text("Z!");
         },
         1, 1, "ligne 02"},
        {"a line feed after the last cell scrolls",
         [](Console& c) {
             c.set_cursor(25, 80);
             c.put_text("Z");
             c.put_char('\n');
             c.put_text("suite");
         },
         25, 1, "suite"},
        {"a carriage return cancels the wrap",
         [](Console& c) {
             c.set_cursor(25, 79);
             c.put_text("YZ\rX");
         },
         25, 1, "Xigne 25"},
        {"a backspace cancels the wrap",
         [](Console& c) {
             c.set_cursor(10, 79);
             c.put_text("YZ\bW");
         },
         11, 1, "ligne 11"},
        {"a cursor move cancels the wrap",
         [](Console& c) {
             c.set_cursor(25, 79);
             c.put_text("YZ");
             c.set_cursor(25, 80);
             c.put_text("W");
         },
         1, 1, "ligne 01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        number_rows(h.console);
        c.draw(h.console);
        auto screen = h.screen();
        EXPECT_TRUE(agree(h.console.mirror(), *screen));
        EXPECT_EQ(screen->text(c.row, c.column, static_cast<int>(std::string(c.text).size())),
                  c.text);

        // The redraw from the mirror shows the same screen, however much was on it.
        h.terminal.clear_output();
        h.console.repaint();
        VtermScreen repainted("\x1b[2J" + std::string(80 * 25, '#'));
        h.console.flush();
        repainted.feed(h.terminal.output());
        EXPECT_TRUE(agree(h.console.mirror(), repainted));
    }
}

}  // namespace
}  // namespace orbiconf::testing
