/*
 * Feeds scripted keystrokes to the console's input functions and checks what they return, store,
 * echo and beep. Single keys come first, then text fields, hex digits on a grid and whole lines.
 * The keys are queued as raw terminal bytes before the input runs, and a test that cares where the
 * text appears places the cursor beforehand. Leaving by Esc is an exception, DialogueLeft, which
 * the tests catch inside the function they hand to h.run.
 */
#include "console/input.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "console/dialogue_left.hpp"
#include "console/help.hpp"
#include "support/harness.hpp"
#include "support/same_screen.hpp"

namespace orbiconf::testing {
namespace {

using namespace console;

// Required by the fields and lines below; F1 in a field shows it.
constexpr HelpText kEntryHelp{"Saisie", {}};

TEST(ReadKey, FoldsLettersAndMapsExtendedKeys) {
    struct Case {
        const char* name;
        std::string typed;
        // The kind keeps apart keys that share a command: Tab and the right arrow both give
        // key_right, but a text field stores the first and beeps at the second.
        Key key;
        int command;
    };
    // Folding takes 0x20 off more than letters: "{" is 0x7B and becomes "[", 0x5B. A byte from
    // 0x80 up gives a negative command, so é, 0x82 in the code page, is -126.
    const Case cases[] = {
        {"a", "a", typed_key('A'), 'A'},
        {"brace", "{", typed_key('['), '['},
        {"tilde", "~", typed_key('^'), '^'},
        {"e acute", "\xc3\xa9", typed_key(0x82), static_cast<std::int8_t>(0x82)},
        {"Esc", "\x1b", typed_key(0x1B), key_escape},
        {"down arrow", "\x1b[B", {KeyKind::arrow, key_down}, key_down},
        {"Ctrl+Enter", "\n", typed_key(0x0A), key_down},
        {"up arrow", "\x1b[A", {KeyKind::arrow, key_up}, key_up},
        {"right arrow", "\x1b[C", {KeyKind::arrow, key_right}, key_right},
        {"Tab", "\t", typed_key(0x09), key_right},
        {"left arrow", "\x1b[D", {KeyKind::arrow, key_left}, key_left},
        {"Backspace", "\x7f", typed_key(0x08), key_left},
        {"Enter", "\r", typed_key(0x0D), key_enter},
        {"Ctrl+Y", "\x19", typed_key(0x19), key_ctrl_y},
        {"PgDn", "\x1b[6~", {KeyKind::page, '+'}, '+'},
        {"PgUp", "\x1b[5~", {KeyKind::page, '-'}, '-'},
        // Once their scan codes, now no command: End was "O", PgDn "Q", Del "S".
        {"End", "\x1b[F", {KeyKind::inert, 0x4F}, no_command},
        {"Home", "\x1b[H", {KeyKind::inert, 0x47}, no_command},
        {"Ins", "\x1b[2~", {KeyKind::inert, 0x52}, no_command},
        {"Del", "\x1b[3~", {KeyKind::inert, 0x53}, no_command},
        {"F2", "\x1bOQ", {KeyKind::inert, 0x3C}, no_command},
        {"F12", "\x1b[24~", {KeyKind::inert, 0x86}, no_command},
        {"Shift+Tab", "\x1b[Z", {KeyKind::inert, 0x0F}, no_command},
        {"Ctrl+@", std::string(1, '\0'), {KeyKind::inert, 0x03}, no_command},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.terminal.keys(c.typed);
        Key key;
        ASSERT_TRUE(h.run([&] { key = read_key(h.console); }));
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(key.command(), c.command);
        // The whole escape sequence must be used up; a leftover "[B" would arrive as two more
        // keys.
        EXPECT_TRUE(h.terminal.script_done());
    }
}

// F1 is never delivered: the help shows over the screen, the next key closes it and is not
// delivered either, and the screen is back cell for cell with its cursor and video mode.
TEST(ReadKey, HelpShowsOverTheScreenAndLeavesItAsItWas) {
    static constexpr std::string_view kLines[] = {"X : fait une chose"};
    static constexpr HelpText kHelp{"Essai", kLines};
    Harness h;
    // F1, then the key that closes the help, then the one that read_key returns.
    h.terminal.keys("\x1bOP").keys("x").keys("k");
    h.console.set_cursor(12, 3);
    h.console.reverse_on();
    h.console.put_text("REVERSE");
    h.console.reverse_off();
    h.console.set_cursor(12, 40);
    h.console.put_text("plain");
    // Reverse video is on with nothing drawn after it, so no cell shows it. The cursor stands on
    // column 45, after "plain", and the "Z" at the end lands there to show whether the mode came
    // back.
    h.console.reverse_on();
    const auto before = h.screen();
    // Marks the end of what was drawn before the help, so that the search for a clear below finds
    // the one that closes the box.
    const std::size_t drawn = h.terminal.output().size();
    Key key;
    ASSERT_TRUE(h.run([&] { key = read_key(h.console, kHelp); }));
    EXPECT_EQ(key, typed_key('K'));
    EXPECT_TRUE(same_screen(*before, *h.screen()));

    // The terminal showed the box, with the screen's keys, the common ones and the way back,
    // up to the repaint that closed it.
    const std::string output = h.terminal.output();
    // Cut just before the closing repaint, the output replays as the old screen with the box over
    // it.
    VtermScreen during(output.substr(0, output.find("\x1b[2J", drawn)));
    EXPECT_GT(row_holding(during, "X : fait une chose"), 0) << during.dump();
    EXPECT_GT(row_holding(during, "Ctrl+L : redessine l'\u00e9cran"), 0);
    EXPECT_GT(row_holding(during, "Ctrl+C : quitte le programme"), 0);
    const int closing = row_holding(during, "Une touche pour revenir");
    EXPECT_EQ(during.cursor_row(), closing);

    // The screen's video mode is back on: what it draws next is in reverse.
    h.console.put_text("Z");
    EXPECT_TRUE(h.screen()->reverse(12, 45));
}

TEST(ReadKey, EndOfInputThrows) {
    Harness h;
    // With no key queued the input is at its end, and read_key reports that by throwing instead of
    // waiting.
    EXPECT_THROW(read_key(h.console), InputClosed);
}

struct FieldRun {
    // Room for 16 characters, the closing zero and three spare bytes.
    std::array<char, 20> buffer{};
    std::unique_ptr<VtermScreen> screen;
    std::string output;
    bool returned = false;
};

// Runs a 16-column field at (13, 19) that shows "OLD" before the input.
FieldRun run_field(const std::string& keys, int max = 16) {
    Harness h;
    FieldRun run;
    // A filler that the field does not write by itself, so a test can tell which bytes were left
    // alone.
    run.buffer.fill('#');
    h.terminal.keys(keys);
    h.console.set_cursor(13, 19);
    h.console.reverse_on();
    h.console.put_text("OLD");
    // The field starts wherever the cursor is, and drawing "OLD" has moved it to column 22.
    h.console.set_cursor(13, 19);
    run.returned = h.run([&] { input_text_field(h.console, max, run.buffer.data(), kEntryHelp); });
    h.console.reverse_off();
    // Screen and output are taken out here because the harness is gone once the function returns.
    run.screen = h.screen();
    run.output = h.terminal.output();
    return run;
}

TEST(InputTextField, EnterAtOnceLeavesEmptyTextAndOldContents) {
    FieldRun run = run_field("\r");
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(run.buffer[0], '\0');
    EXPECT_EQ(run.buffer[1], '#');  // bytes after the zero keep what they held
    // The old value stays in view, since the bar is blanked by the first character and not on
    // entry.
    EXPECT_EQ(run.screen->text(13, 19, 3), "OLD");
}

TEST(InputTextField, FirstCharacterBlanksTheWholeBarInReverse) {
    FieldRun run = run_field("ab\r");
    ASSERT_TRUE(run.returned);
    EXPECT_STREQ(run.buffer.data(), "AB");
    EXPECT_EQ(run.screen->text(13, 19, 16), "AB              ");
    // The 16 columns run from 19 to 34, and the blanking must not spill onto column 35. After two
    // letters the cursor is on 19 + 2 = 21.
    EXPECT_TRUE(run.screen->reverse_span(13, 19, 34));
    EXPECT_FALSE(run.screen->reverse(13, 35));
    EXPECT_EQ(run.screen->cursor_column(), 21);
}

TEST(InputTextField, BackspaceErasesAndBeepsWhenEmpty) {
    FieldRun first = run_field("\x7f\r");
    // With nothing to erase, Backspace beeps once and the field stays open for the Enter.
    EXPECT_EQ(std::count(first.output.begin(), first.output.end(), '\a'), 1);
    EXPECT_EQ(first.buffer[0], '\0');

    FieldRun erase = run_field("xy\x7f\r");
    EXPECT_STREQ(erase.buffer.data(), "X");
    // The erased letter leaves a blank on screen, and the cursor steps back from 21 to 20.
    EXPECT_EQ(erase.screen->text(13, 19, 3), "X  ");
    EXPECT_EQ(erase.screen->cursor_column(), 20);
}

TEST(InputTextField, TypingAfterErasingEverythingBlanksAgain) {
    // Split because "\x7f" followed by "c" would be read as one hex escape.
    FieldRun run = run_field(
        "ab\x7f\x7f"
        "c\r");
    EXPECT_STREQ(run.buffer.data(), "C");
    // The field was blanked twice: once per first character.
    std::string blank_then_back = std::string(16, ' ') + std::string(16, '\b');
    std::size_t first = run.output.find(blank_then_back);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(run.output.find(blank_then_back, first + 1), std::string::npos);
}

TEST(InputTextField, FullFieldEndsAtTheNextKeyWhichIsLost) {
    Harness h;
    std::array<char, 20> buffer{};
    // Sixteen letters fill the field without ending it. The seventeenth key, "Z", ends it and is
    // not stored, so "q" is the next key to be read.
    h.terminal.keys("abcdefghijklmnopZq");
    ASSERT_TRUE(h.run([&] { input_text_field(h.console, 16, buffer.data(), kEntryHelp); }));
    EXPECT_STREQ(buffer.data(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(read_key(h.console), 'Q');  // Z was consumed
}

// Esc abandons the entry: the buffer holds again what it held, the dialogue is told.
TEST(InputTextField, EscapePutsTheBufferBackAndLeaves) {
    // Esc at once, after two letters, and on a full field.
    for (const char* keys : {"\x1b", "ab\x1b", "abcdefghijklmnop\x1b"}) {
        SCOPED_TRACE(keys);
        Harness h;
        std::array<char, 20> buffer{};
        std::strcpy(buffer.data(), "OC3.DAT");
        h.terminal.keys(keys);
        bool left = false;
        ASSERT_TRUE(h.run([&] {
            // Caught inside the function given to h.run, so that the run itself still ends
            // normally.
            try {
                input_text_field(h.console, 16, buffer.data(), kEntryHelp);
            } catch (const DialogueLeft&) {
                left = true;
            }
        }));
        EXPECT_TRUE(left);  // a full field too: Esc is not the key that ends it
        EXPECT_STREQ(buffer.data(), "OC3.DAT");
    }
}

TEST(ReadLine, EscapeLeavesTheLine) {
    Harness h;
    h.terminal.keys("12\x1b");
    // The "12" typed before Esc is not returned: the exception takes the place of a result.
    EXPECT_TRUE(h.run([&] { EXPECT_THROW(read_line(h.console, kEntryHelp), DialogueLeft); }));
}

TEST(InputTextField, ControlKeysAreStoredAsTheirCodes) {
    // A field stores Tab as a character, although as a command it means a move to the right.
    FieldRun run = run_field("a\tb\r");
    EXPECT_EQ(std::string(run.buffer.data()), "A\tB");
}

// Keys that come as 0 plus a scan code would store a letter or a control byte (Home "G",
// down a line feed): they beep and store nothing. Typed control bytes are still stored.
TEST(InputTextField, SpecialKeysBeepAndStoreNothing) {
    struct Case {
        const char* name;
        std::string keys;
        std::string stored;
        long beeps;
    };
    // In the first case five special keys stand between "a" and "b", so "AB" is stored with five
    // beeps. The exact count also shows that each sequence is taken as one key: its remaining
    // bytes would otherwise end up in the text. After F1, "b" closes the help, which leaves "a"
    // and "c".
    const Case cases[] = {
        {"right, down, end, home, del after a letter", "a\x1b[C\x1b[B\x1b[F\x1b[H\x1b[3~b\r", "AB",
         5},
        {"up, PgUp, PgDn, Ins, F2, F12, Shift+Tab",
         "\x1b[A\x1b[5~\x1b[6~\x1b[2~\x1bOQ\x1b[24~\x1b[Zx\r", "X", 7},
        {"F1 shows the help and the key that closes it is lost", "a\x1bOPbc\r", "AC", 0},
        {"special keys first do not blank the field", "\x1b[H\r", "", 1},
        {"left arrow still erases", "ab\x1b[Dc\r", "AC", 0},
        {"Tab, Ctrl+Enter and Ctrl+A are stored", "\t\n\x01\r", "\t\n\x01", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldRun run = run_field(c.keys);
        ASSERT_TRUE(run.returned);
        EXPECT_EQ(std::string(run.buffer.data()), c.stored);
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\a'), c.beeps);
        // If no character was accepted, the bar was not blanked and still shows the old value.
        if (c.stored.empty()) {
            EXPECT_EQ(run.screen->text(13, 19, 3), "OLD");
        }
    }
}

TEST(InputHexDigit, ReturnsDigitsInReverseAndEndKeys) {
    struct Case {
        std::string typed;
        int result;
    };
    // Other keys are skipped until a digit or an end key comes: "g", Enter and the up arrow are
    // passed over before Ctrl+Y ends the input. A digit is returned as its upper-case character,
    // not its value, and Ctrl+Enter counts as down.
    const Case cases[] = {{"a", 'A'},
                          {"7", '7'},
                          {"g\r\x1b[A\x19", key_ctrl_y},
                          {"z\n", key_down},
                          {"\x1b[B", key_down}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Harness h;
        h.terminal.keys(c.typed);
        // Cells are three columns apart, so on a grid that starts at column 8 cell 3 is at 8 + 3 *
        // 3 = 17, where the cursor is put next.
        int cell = 3;
        h.console.set_cursor(7, 17);
        int result = 0;
        ASSERT_TRUE(h.run([&] { result = input_hex_digit(h.console, {7, 8, 21}, cell); }));
        EXPECT_EQ(result, c.result);
        // A digit does not advance the cell; moving on is left to the caller.
        EXPECT_EQ(cell, 3);
        auto screen = h.screen();
        bool digit = c.result != key_down && c.result != key_ctrl_y;
        // An end key draws nothing, so the cell keeps its normal video.
        EXPECT_EQ(screen->reverse(7, 17), digit);
        if (digit) {
            EXPECT_EQ(screen->text(7, 17, 1), std::string(1, static_cast<char>(c.result)));
        }
    }
}

TEST(InputHexDigit, ArrowsMoveAlongTheGridUnlessLocked) {
    Harness h;
    // Two steps right and one left: 14, 15, 16, 15. Cell 16 is on the next half-line, so the way
    // back crosses lines as well. The literal is split so that "5" does not join the hex escape.
    h.terminal.keys(
        "\t\t\x7f"
        "5");
    int cell = 14;
    int result = 0;
    ASSERT_TRUE(h.run([&] { result = input_hex_digit(h.console, {12, 11, 31, 2}, cell); }));
    EXPECT_EQ(cell, 15);
    EXPECT_EQ(result, '5');
    auto screen = h.screen();
    // Cell 15 is at column 11 + 15 * 3 = 56. The cursor was not placed before the call, so the
    // moves must have put it there.
    EXPECT_EQ(screen->text(12, 56, 1), "5");

    Harness locked;
    locked.terminal.keys(
        "\t\x7f\r\x1b[A"
        "\n");
    cell = 4;
    ASSERT_TRUE(locked.run([&] {
        // The last value locks the cell: Tab, Backspace, Enter and the up arrow do not end the
        // input, and Ctrl+Enter then ends it as down with the cell still 4.
        result = input_hex_digit(locked.console, {7, 8, 21, 1, true}, cell);
    }));
    EXPECT_EQ(result, key_down);
    EXPECT_EQ(cell, 4);
}

TEST(InputHexDigit, RightOnLastCellEndsLikeDownAndLeftStopsAtZero) {
    Harness h;
    h.terminal.keys("\t");
    int cell = 5;
    int result = 0;
    // The third grid value is the last cell, here 5. A step right from it reports key_down and
    // leaves the cell at 5, so the caller does not get an index past the end.
    ASSERT_TRUE(h.run([&] { result = input_hex_digit(h.console, {7, 8, 5}, cell); }));
    EXPECT_EQ(result, key_down);
    EXPECT_EQ(cell, 5);

    Harness left;
    left.terminal.keys(
        "\x7f"
        "1");
    cell = 0;
    // At cell 0 a step left changes nothing and the input goes on to take the "1".
    ASSERT_TRUE(left.run([&] { result = input_hex_digit(left.console, {7, 8, 5}, cell); }));
    EXPECT_EQ(cell, 0);
    EXPECT_EQ(result, '1');
}

TEST(PlaceHexCursor, HalfLinesOfSixteenCells) {
    struct Case {
        int cell, row, column;
    };
    // The fourth grid value is the distance between half-lines. Cell 16 starts the second one, at
    // row 12 + 2 = 14 and column 11; cell 31 is its sixteenth, at column 56.
    const Case cases[] = {{0, 12, 11}, {15, 12, 56}, {16, 14, 11}, {31, 14, 56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        Harness h;
        place_hex_cursor(h.console, {12, 11, 31, 2}, c.cell);
        auto screen = h.screen();
        EXPECT_EQ(screen->cursor_row(), c.row);
        EXPECT_EQ(screen->cursor_column(), c.column);
    }
}

TEST(ReadLine, EchoesEditsAndEndsOnEnter) {
    Harness h;
    // The first Backspace erases the "1", the second finds nothing and beeps. The leading blank
    // and the small "x" are kept: unlike a text field, a line is not folded to capitals.
    h.terminal.keys("1\x7f\x7f 12x\r");
    h.console.set_cursor(22, 30);
    std::string line;
    ASSERT_TRUE(h.run([&] { line = read_line(h.console, kEntryHelp); }));
    EXPECT_EQ(line, " 12x");
    auto screen = h.screen();
    EXPECT_EQ(screen->text(22, 30, 4), " 12x");
    // Enter is echoed as a move to the start of the next row.
    EXPECT_EQ(screen->cursor_row(), 23);
    EXPECT_EQ(screen->cursor_column(), 1);
    EXPECT_EQ(std::count(h.terminal.output().begin(), h.terminal.output().end(), '\a'), 1);
}

}  // namespace
}  // namespace orbiconf::testing
