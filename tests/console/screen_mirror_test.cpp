// The screen mirror at the right and bottom edges, where a terminal defers the wrap: a
// glyph in column 80 leaves the cursor there, and only the next glyph wraps (and, on row
// 25, scrolls). The mirror is what Ctrl+L and a resume redraw, so it must agree with the
// terminal cell for cell, and its redraw must not scroll the screen either.
#include "console/screen_mirror.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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

// Plain ASCII goes out a run at a time; whatever the mix around it, the wire bytes, the
// mirror and the cursor are those of drawing the text one byte at a time.
TEST(ScreenMirror, TextDrawnInRunsEqualsTheByteByByteDrawing) {
    // Every byte through the console's single-byte path: put_char for all but LF, which
    // put_char would turn into CR LF, and put_text of LF alone (a control byte, no run).
    const auto draw_byte_by_byte = [](Console& console, std::string_view text) {
        for (char c : text) {
            if (c == '\n') {
                console.put_text("\n");
            } else {
                console.put_char(static_cast<std::uint8_t>(c));
            }
        }
    };
    struct Case {
        const char* what;
        int row;
        int column;
        bool reverse;
        std::string text;
    };
    const Case cases[] = {
        {"code page 437 letters between words", 5, 1, false,
         "biblioth\x8Aque \x82t\x82 \x85 la f\x88te"},
        {"control bytes the console acts on", 2, 10, false, "un\tdeux\bX\rtrois\nquatre\a!"},
        {"control bytes shown as glyphs", 7, 3, true,
         std::string("nul") + '\0' + "esc\x1b[2J del\x7f smiley\x01 fin"},
        {"a run that wraps at column 80", 3, 75, false, "0123456789abcdef"},
        {"a run that ends on column 80, then a carriage return", 4, 71, false, "123456789X\rdebut"},
        {"a run longer than two rows", 10, 1, true, std::string(170, 'r') + "\x82" + "fin"},
        {"a run past the last row scrolls", 25, 70, false, "derniere ligne, puis la suite"},
        {"box drawing across the right edge", 12, 78, false, "\xC9\xCD\xBB\xBA|\xC8\xBC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness runs;
        Harness bytes;
        std::size_t drawn_before = 0;
        for (Harness* h : {&runs, &bytes}) {
            number_rows(h->console);
            h->console.set_cursor(c.row, c.column);
            if (c.reverse) h->console.reverse_on();
            h->console.flush();
            drawn_before = h->terminal.output().size();
        }
        runs.console.put_text(c.text);
        draw_byte_by_byte(bytes.console, c.text);
        runs.console.flush();
        bytes.console.flush();

        EXPECT_EQ(runs.terminal.output().substr(drawn_before),
                  bytes.terminal.output().substr(drawn_before));
        const console::ScreenMirror& mirror = runs.console.mirror();
        const console::ScreenMirror& expected = bytes.console.mirror();
        for (int row = 1; row <= 25; ++row) {
            EXPECT_EQ(mirror.row_text(row), expected.row_text(row)) << "row " << row;
            for (int column = 1; column <= 80; ++column) {
                EXPECT_EQ(mirror.cell(row, column).reverse, expected.cell(row, column).reverse)
                    << "at " << row << "," << column;
            }
        }
        EXPECT_EQ(mirror.row(), expected.row());
        EXPECT_EQ(mirror.column(), expected.column());
        // And the terminal's cursor is where the mirror drawn in runs has it.
        const auto screen = runs.screen();
        EXPECT_EQ(screen->cursor_row(), mirror.row());
        EXPECT_EQ(screen->cursor_column(), mirror.column());
    }
}

// Formatted text goes the same way, each LF as CR LF.
TEST(ScreenMirror, FormattedTextEqualsItsBytesPutOneByOne) {
    Harness runs;
    Harness bytes;
    for (Harness* h : {&runs, &bytes}) h->console.set_cursor(24, 60);
    runs.console.print_formatted("%s\n%d \x82l\x82ments\n\n%s", "total", 42, "fin de page");
    const std::string text = "total\n42 \x82l\x82ments\n\nfin de page";
    for (char c : text) bytes.console.put_char(static_cast<std::uint8_t>(c));
    runs.console.flush();
    bytes.console.flush();
    EXPECT_EQ(runs.terminal.output(), bytes.terminal.output());
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(runs.console.mirror().row_text(row), bytes.console.mirror().row_text(row))
            << "row " << row;
    }
    EXPECT_EQ(runs.console.mirror().row(), bytes.console.mirror().row());
    EXPECT_EQ(runs.console.mirror().column(), bytes.console.mirror().column());
    EXPECT_EQ(runs.screen()->cursor_row(), runs.console.mirror().row());
    EXPECT_EQ(runs.screen()->cursor_column(), runs.console.mirror().column());
}

}  // namespace
}  // namespace orbiconf::testing
