/*
 * Checks what the console sends to a terminal, as raw bytes or as the screen an emulator makes of
 * them. A test builds a Harness, draws through its console, then looks at the recorded output or
 * at h.screen(). Text is held back until a flush or a wait for a key, so the tests that compare
 * bytes flush first. The later tests cover the redraw from the mirror, which must bring back text,
 * reverse video and cursor without help from what the terminal showed before.
 */
#include <gtest/gtest.h>

#include "console/help.hpp"
#include "console/input.hpp"
#include "console/titles.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

// A title with no lines: input_text_field takes a help text, and the keys typed here do not call
// it up.
constexpr console::HelpText kEntryHelp{"Saisie", {}};

TEST(ConsoleOutput, SetCursorWritesTwoDigitsEach) {
    struct Case {
        int row, column;
        const char* bytes;
    };
    // Row 0 goes out as 00, neither refused nor raised to 1; a terminal takes it as the top row.
    const Case cases[] = {{7, 1, "\x1b[07;01H"},
                          {0, 25, "\x1b[00;25H"},
                          {13, 19, "\x1b[13;19H"},
                          {25, 80, "\x1b[25;80H"}};
    for (const Case& c : cases) {
        // Skips the ESC byte, so that a failure message prints "[07;01H" instead of moving the
        // cursor of the terminal that runs the tests.
        SCOPED_TRACE(c.bytes + 1);
        Harness h;
        h.console.set_cursor(c.row, c.column);
        h.console.flush();
        EXPECT_EQ(h.terminal.output(), c.bytes);
    }
}

TEST(ConsoleOutput, OperationsWriteTheirSequences) {
    Harness h;
    h.console.reverse_on();
    h.console.reverse_off();
    h.console.clear_to_end_of_line();
    h.console.beep();
    h.console.clear_screen();
    h.console.flush();
    // Clearing the screen takes two sequences, because 2J erases but leaves the cursor where it
    // was; H then sends it home.
    EXPECT_EQ(h.terminal.output(), "\x1b[7m\x1b[0m\x1b[K\a\x1b[2J\x1b[H");
}

TEST(ConsoleOutput, FormattedLineFeedBecomesCrLfButPutTextKeepsIt) {
    Harness h;
    h.console.print_formatted("a\nb");
    h.console.put_char('\n');
    // put_text sends the LF bare, so on a terminal the "d" lands one row down but still to the
    // right of the "c". The two calls before it add a CR and return to column 1.
    h.console.put_text("c\nd");
    h.console.flush();
    EXPECT_EQ(h.terminal.output(), "a\r\nb\r\nc\nd");
}

TEST(ConsoleOutput, HexConversionsAsTheSystemUsesThem) {
    Harness h;
    // Widths pad with blanks, not zeros, and hex letters are lower case: 0x0A gives " a". A
    // precision cuts the text: %-8.8s pads "AB" to eight, while %-.3s cuts "ABCDEF" to "ABC" and
    // adds no padding.
    h.console.print_formatted("[%2x][%2x][%x][%-8.8s][%-.3s][%2d]", 0x0A, 0xFF, 0x1B, "AB",
                              "ABCDEF", 7);
    h.console.flush();
    EXPECT_EQ(h.terminal.output(), "[ a][ff][1b][AB      ][ABC][ 7]");
}

TEST(ConsoleOutput, CodePageBytesReachTheScreenAsTheirCharacters) {
    Harness h;
    // These are code page 437 bytes, one per letter; the emulator's row comes back as UTF-8, hence
    // the accented literal below.
    h.console.put_text("\x82\x8A\x85\x88");
    EXPECT_EQ(h.screen()->trimmed_row(1), "éèàê");
}

TEST(ConsoleOutput, ControlBytesInDataAreShownAsGlyphsNeverAsSequences) {
    // A name read from a file may hold ESC or other control bytes.
    Harness h;
    // Six bytes: ESC, "[2J", 0x01 and 0x7F. Sent raw, the first four would wipe the screen, so the
    // output must hold no ESC at all and the row must show six glyphs.
    h.console.put_text(std::string("\x1b[2J\x01\x7f", 6));
    h.console.flush();
    EXPECT_EQ(h.terminal.output().find('\x1b'), std::string::npos);
    EXPECT_EQ(h.screen()->trimmed_row(1), "←[2J☺⌂");
}

TEST(ConsoleOutput, TitleAtRowZeroIsOnTheTopLine) {
    Harness h;
    services::set_current_name(h.context().current_file, "AB.MO5");
    console::title_menu_file(h.console, h.context().current_file.name.data());
    auto screen = h.screen();
    // 19 blanks and a title of 25 characters fill columns 1 to 44. The trimmed row is one shorter,
    // 43, because the title's closing blank is trimmed too, although it shows in reverse video.
    EXPECT_EQ(screen->row(1).substr(0, 44), std::string(19, ' ') + " CONFIGURATEUR DE AB.MO5 ");
    EXPECT_EQ(screen->trimmed_row(1).size(), 43u);
    EXPECT_TRUE(screen->reverse_span(1, 20, 44));
    EXPECT_FALSE(screen->reverse(1, 19));
    EXPECT_FALSE(screen->reverse(1, 45));
    EXPECT_EQ(screen->cursor_row(), 1);
    EXPECT_EQ(screen->cursor_column(), 45);
}

TEST(ConsoleOutput, EveryTitleClearsAndSitsAtItsPlace) {
    struct Case {
        void (*title)(console::Console&);
        int column;
        const char* text;
    };
    const Case cases[] = {
        {console::title_main_menu, 25, " CONFIGURATION DU ORBICLASSE "},
        {console::title_printer_file, 25, " CONFIGURATEUR DE PRINTER.SYS "},
        {console::title_printer_modification, 25, " MODIFICATION IMPRIMANTE "},
        {console::title_table_creation, 26, " CREATION TABLE DE TRANSCODAGE "},
        {console::title_table_modification, 25, " MODIFICATION TABLE DE TRANSCODAGE "},
        {console::title_signature_modification, 25, " MODIFICATION DES SIGNATURES "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Harness h;
        h.console.set_cursor(10, 1);
        // Something for the title to erase: row 10 must be empty afterwards.
        h.console.put_text("old text");
        c.title(h.console);
        auto screen = h.screen();
        int length = static_cast<int>(std::string(c.text).size());
        // Columns count from 1, so a title at column 25 has 24 blanks before it. The main menu's
        // 29 characters then cover columns 25 to 53 and leave the cursor on 54.
        const auto indent = static_cast<std::size_t>(c.column - 1);
        EXPECT_EQ(screen->row(1).substr(0, indent + static_cast<std::size_t>(length)),
                  std::string(indent, ' ') + c.text);
        EXPECT_TRUE(screen->reverse_span(1, c.column, c.column + length - 1));
        EXPECT_EQ(screen->trimmed_row(10), "");
        EXPECT_EQ(screen->cursor_column(), c.column + length);
    }
}

TEST(ConsoleOutput, NetworkTitleShowsTheNameAtColumn25) {
    Harness h;
    console::title_network_file(h.console, "OC3.DAT");
    EXPECT_EQ(h.screen()->text(1, 25, 26), " CONFIGURATEUR DE OC3.DAT ");
    // The title is 26 characters long with its outer blanks, so it ends on column 50.
    EXPECT_TRUE(h.screen()->reverse_span(1, 25, 50));
}

TEST(ConsoleOutput, ClearWorkAreaKeepsHeadAndCommandLines) {
    Harness h;
    for (int row = 1; row <= 25; ++row) {
        h.console.set_cursor(row, 1);
        h.console.print_formatted("row %d", row);
    }
    console::clear_work_area(h.console);
    auto screen = h.screen();
    for (int row = 1; row <= 25; ++row) {
        SCOPED_TRACE(row);
        // Rows 1 to 6 and 23 to 25 must survive. The cursor is left at the first cleared row,
        // ready for drawing.
        bool cleared = row >= 7 && row <= 22;
        EXPECT_EQ(screen->trimmed_row(row), cleared ? "" : "row " + std::to_string(row));
    }
    EXPECT_EQ(screen->cursor_row(), 7);
    EXPECT_EQ(screen->cursor_column(), 1);
}

TEST(ConsoleOutput, RestoreCursorGoesBackToTheSavedPlace) {
    Harness h;
    h.console.set_cursor(5, 12);
    h.console.save_cursor();
    h.console.set_cursor(20, 3);
    // Drawing also moves the cursor, so the restore has to return to the saved place and not
    // merely undo the last move.
    h.console.put_text("x");
    h.console.restore_cursor();
    auto screen = h.screen();
    EXPECT_EQ(screen->cursor_row(), 5);
    EXPECT_EQ(screen->cursor_column(), 12);
}

TEST(ConsoleOutput, NothingIsWrittenUntilAKeyIsAwaited) {
    Harness h;
    h.terminal.keys("x");
    h.console.put_text("menu");
    EXPECT_EQ(h.terminal.write_calls(), 0);
    // Waiting for a key is what sends the pending text, in a single write; without that the user
    // would be asked for a key before seeing the menu.
    h.console.read_dos_key();
    EXPECT_EQ(h.terminal.write_calls(), 1);
    EXPECT_EQ(h.terminal.output(), "menu");
}

TEST(ConsoleOutput, RepaintRedrawsTheScreenFromTheMirror) {
    Harness h;
    console::title_main_menu(h.console);
    h.console.set_cursor(5, 3);
    h.console.reverse_on();
    h.console.put_text("\x82t\x82");
    h.console.reverse_off();
    // The cursor ends away from the last text drawn, so the redraw must place it as a separate
    // step.
    h.console.set_cursor(20, 15);
    h.console.flush();
    std::string before = h.terminal.output();
    // From here the recorded output holds the redraw alone.
    h.terminal.clear_output();
    h.console.repaint();
    h.console.flush();
    VtermScreen original(before);
    // The redraw is played onto a dirty screen with reverse video left on. It has to clear the
    // screen and set the video mode itself, or the leftovers would show in the comparison.
    VtermScreen repainted("garbage on screen\x1b[7mmore" + h.terminal.output());
    for (int row = 1; row <= 25; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(repainted.row(row), original.row(row));
        for (int column = 1; column <= 80; ++column) {
            // Row text says nothing about video mode, so reverse is compared cell by cell.
            ASSERT_EQ(repainted.reverse(row, column), original.reverse(row, column)) << column;
        }
    }
    EXPECT_EQ(repainted.cursor_row(), 20);
    EXPECT_EQ(repainted.cursor_column(), 15);
}

TEST(ConsoleOutput, FieldTypedAfterARepaintStaysInReverseVideo) {
    // A reverse-video field with normal text below it: the redraw ends in normal video, and
    // must set reverse video again before the field takes the next letter.
    Harness h;
    h.console.set_cursor(20, 1);
    h.console.put_text("Votre choix ? ");
    h.console.set_cursor(13, 19);
    h.console.reverse_on();
    h.console.put_text("                ");
    h.console.set_cursor(13, 19);
    // Two letters, Ctrl+L, one more letter, Enter. The literal is split because "\x0c" followed by
    // "c" would be read as one longer hex escape.
    h.terminal.keys(
        "ab\x0c"
        "c\r");
    // Sixteen characters and the closing zero.
    char field[17] = {};
    ASSERT_TRUE(h.run([&] { console::input_text_field(h.console, 16, field, kEntryHelp); }));
    h.console.reverse_off();
    EXPECT_STREQ(field, "ABC");
    // The screen as the terminal shows it after the redraw alone, and as it shows it all.
    const std::string output = h.terminal.output();
    // The last clear of the screen marks the start of the redraw. Replayed from there on a new
    // terminal, the bytes cannot lean on a reverse mode set earlier.
    const std::size_t repaint = output.rfind("\x1b[2J");
    ASSERT_NE(repaint, std::string::npos) << "no redraw";
    for (const std::string& bytes : {output, output.substr(repaint)}) {
        VtermScreen screen(bytes);
        EXPECT_EQ(screen.text(13, 19, 4), "ABC ");
        EXPECT_TRUE(screen.reverse_span(13, 19, 34)) << screen.dump();
        EXPECT_FALSE(screen.reverse(20, 1));
    }
}

TEST(ConsoleOutput, CtrlLAndResumeRepaintWithoutDeliveringAKey) {
    Harness h;
    // The repaint event stands between two keys and carries no character, so the read goes on
    // waiting until the "k".
    h.terminal.keys("\x0c").repaint_event().keys("k");
    h.console.put_text("screen");
    EXPECT_EQ(h.console.read_dos_key(), platform::character_key('k'));
    // The first write is the screen, then one repaint for Ctrl+L and one for the resume.
    EXPECT_EQ(h.terminal.write_calls(), 3);
    EXPECT_EQ(h.screen()->trimmed_row(1), "screen");
}

}  // namespace
}  // namespace orbiconf::testing
