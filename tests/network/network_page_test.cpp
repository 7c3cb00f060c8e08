/*
 * Runs the fields of the network page one at a time against a scripted terminal and checks the key
 * handed back, the header bytes stored, the beeps and the screen. A test fills a session through
 * prepare(), then run_field() draws the page, feeds the keys and edits one field. The harness
 * holds the state they share: the session's network header, the drive table and the terminal
 * output. prepare() has to come first, and a test that needs other header values sets them between
 * the two calls, because the page is drawn from the header as it stands. Tables of cases build a
 * new harness per case, so no edit carries over.
 */
#include "network/network_page.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/input.hpp"
#include "console/titles.hpp"
#include "network/network_fixtures.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

// Cannot be 0, because 0 is what edit_network_field returns for a field number it does not know;
// with 0 here that result would look like a script that ran out.
constexpr int kNoKey = -1000;

// A session whose header holds disk 0 "OCDOS", printers 1 0 1 0, spool disk 2, title page
// and form feed on (other option bits 0x41), and drives C (hard) and A (floppy) in use.
void prepare(Harness& h) {
    // The header is the first 28 bytes of the image; the signature records behind it are not
    // needed by these fields and stay as the harness made them.
    NetworkImage image = typical_network();
    std::copy(image.bytes.begin(), image.bytes.begin() + 28,
              h.session->network.config.bytes.begin());
    // The fixture has 0x51 here. Clearing bit 0x10 turns the title page on, which hides the form
    // feed choice, so tests that want both choices on row 13 set the byte again.
    h.session->network.config.print_options() = 0x41;
    // Index 0 is drive A and index 2 is drive C. The disk map field takes a letter only when its
    // drive has a code here, so B is refused although the map already holds a disk on B.
    h.session->network.drive_types[0].code = 0x01;
    h.session->network.drive_types[2].code = 0x83;
}

// Runs one field on a drawn page; the key it handed back, or kNoKey when the script ran out.
int run_field(Harness& h, int field, const std::string& keys) {
    // The page is drawn outside the scripted run and its output is then dropped, so beeps() and
    // the byte comparisons see what the field itself wrote. The drawn screen remains readable
    // through h.screen().
    console::title_network_file(h.console, "OC3.DAT");
    network::show_network_page(h.console, h.session->network);
    h.terminal.clear_output();
    h.terminal.keys(keys);
    int key = kNoKey;
    // When the keys run out the edit is cut short before the assignment, so key still holds
    // kNoKey. A test expecting kNoKey therefore checks the field in mid-edit.
    h.run([&] { key = network::edit_network_field(h.console, h.session->network, field); });
    return key;
}

// Takes exactly 8 bytes by range, since a full name such as ABCDEFGH has no terminating NUL and
// reading it as a C string would run on into the printer bytes.
std::string return_name(const Harness& h) {
    const auto* name = h.session->network.config.return_name();
    return std::string(name, name + 8);
}

// Pads with NUL, as the return name is stored, whereas signature records pad with spaces. The name
// must have at most 8 characters: the subtraction is unsigned and would wrap for a longer one.
std::string name8(const std::string& name) {
    return name + std::string(8 - name.size(), '\0');
}

TEST(NetworkPage, ShowsEveryFieldAtItsPlace) {
    Harness h;
    prepare(h);
    // Bit 0x10 set means no title page, and that brings up the form feed choice. With bit 0x20
    // clear, form feed reads "oui", hence the reverse video on 46 to 48 further down.
    h.session->network.config.print_options() = 0x51;
    ASSERT_EQ(run_field(h, 0, ""), kNoKey);
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(1), "                         CONFIGURATEUR DE OC3.DAT");
    EXPECT_EQ(screen->trimmed_row(3), "Fichier RETOUR au SYSTEME : 0:OCDOS");
    // Eleven columns from 29 to 39: the disk digit, the colon, 8 name characters and one blank.
    EXPECT_TRUE(screen->reverse_span(3, 29, 39));
    EXPECT_FALSE(screen->reverse(3, 40));
    EXPECT_EQ(screen->trimmed_row(5), std::string(23, ' ') + ":0= oui/non");
    EXPECT_EQ(screen->trimmed_row(6), "Imprimantes connectées :1= oui/non");
    EXPECT_EQ(screen->trimmed_row(7), std::string(23, ' ') + ":2= oui/non");
    EXPECT_EQ(screen->trimmed_row(8), std::string(23, ' ') + ":3= oui/non");
    EXPECT_TRUE(screen->reverse_span(5, 28, 30));  // :0 connected
    EXPECT_FALSE(screen->reverse(5, 32));
    EXPECT_TRUE(screen->reverse_span(6, 32, 34));  // :1 not
    EXPECT_FALSE(screen->reverse(6, 28));
    // Disks are stored plus one, 0 meaning none: the header byte is 3 and the page shows 2. The
    // return disk follows the same rule, its stored 1 showing as 0.
    EXPECT_EQ(screen->trimmed_row(10), "Disque SPOOL (0-9) : 2");
    EXPECT_TRUE(screen->reverse(10, 22));
    EXPECT_EQ(screen->trimmed_row(13), "Titre sur une page :oui/non  Saut de page :  oui/non");
    EXPECT_TRUE(screen->reverse_span(13, 25, 27));
    EXPECT_TRUE(screen->reverse_span(13, 46, 48));
    EXPECT_EQ(screen->trimmed_row(17), "            MS/DOS: C C A B D");
    // Disk d stands at column 21 + 2 * d, so disk 0 is at 21, the gap at 22 stays normal, and disk
    // 9 is at 39.
    EXPECT_TRUE(screen->reverse(17, 21));
    EXPECT_FALSE(screen->reverse(17, 22));
    EXPECT_TRUE(screen->reverse(17, 39));  // disk 9: no drive, a blank in reverse video
    EXPECT_EQ(screen->trimmed_row(18), "Disques             | | | | | | | | | |");
    EXPECT_EQ(screen->trimmed_row(19), "        ORBICLASSE: 0 1 2 3 4 5 6 7 8 9");
    EXPECT_EQ(screen->trimmed_row(23), "[Q]uitter,  [+] page suivante");
}

// Values that no screen writes are shown as their characters: nothing is looked up with
// them and no control sequence reaches the terminal.
TEST(NetworkPage, ValuesFromElsewhereAreShownAsCharacters) {
    Harness h;
    prepare(h);
    auto& config = h.session->network.config;
    // The digit shown is the stored byte minus one plus '0': 0x40 gives 0x6F, 'o', and the spool
    // byte 0x30 gives 0x5F, '_'.
    config.return_disk() = 0x40;  // shows 'o'
    const std::uint8_t name[8] = {0x1B, '[', '2', 'J', 0x01, 0x7F, 0x82, 'Z'};
    std::copy(name, name + 8, config.return_name());
    config.spool_disk() = 0x30;  // shows '_'
    config.printer_connected(0) = 7;
    // The letter shown is the low six bits plus 0x40: 0xC5 gives 0x45, 'E'; 0x3F and 0xFF both
    // give 0x7F, drawn as a house; 0x40 gives '@'; 0x8A gives 'J'. A zero byte gives a blank.
    const std::uint8_t map[10] = {0xC5, 0x3F, 0x40, 0x8A, 0xFF, 0, 0, 0, 0, 0};
    for (int disk = 0; disk < 10; ++disk) config.disk_map(disk) = map[disk];
    ASSERT_EQ(run_field(h, 0, ""), kNoKey);
    auto screen = h.screen();
    EXPECT_EQ(screen->text(3, 29, 11), "o:←[2J☺⌂éZ ");
    EXPECT_TRUE(screen->reverse_span(6, 32, 34));  // 7 is not "connected"
    EXPECT_EQ(screen->text(10, 22, 1), "_");
    EXPECT_EQ(screen->text(17, 21, 10), "E ⌂ @ J ⌂ ");
    EXPECT_EQ(h.terminal.output().find("\x1b[2J", 10), std::string::npos);
    // Drawing and entering the field must not tidy up an odd code; it stays as loaded until the
    // user changes it.
    EXPECT_EQ(config.disk_map(0), 0xC5);
}

// The entry is checked when a key ends it. A good one replaces disk and name together, a bad one
// beeps and leaves both as they were, and an empty one ended by Enter keeps them silently.
TEST(NetworkPage, ReturnFileEntry) {
    struct Case {
        std::string keys;
        int key;
        int disk;
        std::string name;
        std::size_t beeps;
    };
    const int enter = console::key_enter;
    const std::string kept = name8("OCDOS");
    // Without a prefix the file goes on disk 0, stored as 1; "3:PROG" stores 4 and "9:A" stores
    // 10. An explicit "0:" is refused. Ten characters fit, as in "3:ABCDEFGH", and the eleventh
    // key ends the entry and is handed back, even Left, which otherwise erases. "ABCDEFGHIJ" keeps
    // its first 8 letters. On an empty entry Up, Right and Left beep and the field goes on.
    const Case cases[] = {
        {"PROG\r", enter, 1, name8("PROG"), 0},
        {"prog\r", enter, 1, name8("PROG"), 0},
        {"3:PROG\r", enter, 4, name8("PROG"), 0},
        {"9:A\r", enter, 10, name8("A"), 0},
        {"0:PROG\r", enter, 1, kept, 1},
        {"A:PROG\r", enter, 1, kept, 1},
        {":PROG\r", enter, 1, kept, 1},
        {"PR.G\r", enter, 1, kept, 1},
        {"A$B\r", enter, 1, kept, 1},
        {"3:\r", enter, 1, kept, 1},
        {"3:AB\r", enter, 4, name8("AB"), 0},
        {"3:A.B\r", enter, 1, kept, 1},
        {"\r", enter, 1, kept, 0},
        {"ABCDEFGHIJX", 'X', 1, "ABCDEFGH", 0},
        {"3:ABCDEFGH" + kLeft, console::key_left, 4, "ABCDEFGH", 0},
        {"ABCDEFGHIJ" + kUp, console::key_up, 1, "ABCDEFGH", 0},
        {kUp + kRight + "\r", enter, 1, kept, 2},
        {"AB" + kDown, console::key_down, 1, name8("AB"), 0},
        {"AB+", '+', 1, name8("AB"), 0},
        {"ABQ", 'Q', 1, name8("AB"), 0},
        {kLeft + "\r", enter, 1, kept, 1},
        {"ABCD" + kLeft + kLeft + "\r", enter, 1, name8("AB"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        prepare(h);
        EXPECT_EQ(run_field(h, 0, c.keys), c.key);
        EXPECT_EQ(h.session->network.config.return_disk(), c.disk);
        EXPECT_EQ(return_name(h), c.name);
        EXPECT_EQ(beeps(h), c.beeps);
    }
}

// After Enter the field is redrawn from the header, not from the typing: "PROG" comes back with
// its "0:" prefix and the refused "0:PROG" gives way to the old OCDOS.
TEST(NetworkPage, ReturnFileShowsWhatWasStored) {
    struct Case {
        std::string keys;
        const char* shown;
    };
    const Case cases[] = {
        {"PROG\r", "0:PROG     "},
        {"3:PROG\r", "3:PROG     "},
        {"0:PROG\r", "0:OCDOS    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        prepare(h);
        run_field(h, 0, c.keys);
        auto screen = h.screen();
        EXPECT_EQ(screen->text(3, 29, 11), c.shown);
        EXPECT_TRUE(screen->reverse_span(3, 29, 39));
    }
}

// The first letter wipes the old "0:OCDOS", otherwise its tail would show behind the new text.
// After A, B and one erasure the cursor is at 30, where B stood.
TEST(NetworkPage, ReturnFileTypingBlanksTheOldValueAndLeftErases) {
    Harness h;
    prepare(h);
    ASSERT_EQ(run_field(h, 0, "AB" + kLeft), kNoKey);
    auto screen = h.screen();
    EXPECT_EQ(screen->text(3, 29, 11), "A          ");
    EXPECT_TRUE(screen->reverse_span(3, 29, 39));
    EXPECT_EQ(screen->cursor_column(), 30);
}

// An erasure steps back one column and blanks nine in reverse video, past the field's end
// when the entry is long enough, then comes back to the erased place.
TEST(NetworkPage, ReturnFileErasureBlanksNineColumns) {
    Harness h;
    prepare(h);
    ASSERT_EQ(run_field(h, 0, "ABCD" + kLeft), kNoKey);
    const std::string& out = h.terminal.output();
    // With ABCD in 29 to 32 the cursor is at 33. The backspace goes to 32, the nine blanks cover
    // 32 to 40, one past the field's end at 39, and nine backspaces return to 32.
    const std::string erasure = "\b" + std::string(9, ' ') + std::string(9, '\b');
    ASSERT_GE(out.size(), erasure.size());
    EXPECT_EQ(out.substr(out.size() - erasure.size()), erasure);
    auto screen = h.screen();
    EXPECT_EQ(screen->text(3, 29, 12), "ABC         ");
    EXPECT_TRUE(screen->reverse_span(3, 29, 40));
    EXPECT_FALSE(screen->reverse(3, 41));
    EXPECT_EQ(screen->cursor_column(), 32);
}

// Compares exact bytes as well as the screen, since the position in which the cursor is left is
// part of what the callers rely on.
TEST(NetworkPage, YesNoSelector) {
    struct Case {
        bool yes;
        std::string bytes;
        int reverse_first;
        int cursor_column;
    };
    // Seven characters from column 28 leave the cursor at 35. For "oui" five backspaces bring it
    // to 30, its last letter; for "non" nothing is sent and it stays at 35, just after the word.
    const Case cases[] = {
        {true, "\x1b[7moui\x1b[0m/non\b\b\b\b\b", 28, 30},
        {false, "oui/\x1b[7mnon\x1b[0m", 32, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yes);
        Harness h;
        ASSERT_TRUE(h.run([&] {
            h.console.set_cursor(5, 28);
            network::show_yes_no(h.console, c.yes);
        }));
        EXPECT_EQ(h.terminal.output(), "\x1b[05;28H" + c.bytes);
        auto screen = h.screen();
        EXPECT_EQ(screen->text(5, 28, 7), "oui/non");
        EXPECT_TRUE(screen->reverse_span(5, c.reverse_first, c.reverse_first + 2));
        EXPECT_FALSE(screen->reverse(5, c.reverse_first == 28 ? 32 : 28));
        EXPECT_EQ(screen->cursor_row(), 5);
        EXPECT_EQ(screen->cursor_column(), c.cursor_column);
    }
}

// Fields 1 to 4 are printers 0 to 3. Left chooses "oui" and stores 1, Right chooses "non" and
// stores 0, whatever the value was before.
TEST(NetworkPage, PrinterFields) {
    struct Case {
        int field;
        std::string keys;
        int key;
        std::array<int, 4> connected;
    };
    // The printers start as 1 0 1 0, so each row changes one of them at most. The last row sends a
    // letter, Enter, a space and an unused escape sequence first: they are passed over without a
    // beep, and the Q after them still leaves.
    const Case cases[] = {
        {1, kRight + kDown, console::key_down, {0, 0, 1, 0}},
        {2, kLeft + kUp, console::key_up, {1, 1, 1, 0}},
        {4, kLeft + kRight + kLeft + "+", '+', {1, 0, 1, 1}},
        {3, "x\r \x1b[H" + kRight + "Q", 'Q', {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        prepare(h);
        EXPECT_EQ(run_field(h, c.field, c.keys), c.key);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(h.session->network.config.printer_connected(p),
                      c.connected[static_cast<std::size_t>(p)]);
        }
        EXPECT_EQ(beeps(h), 0u);
    }
}

TEST(NetworkPage, PrinterSelectorFollowsTheKeys) {
    Harness h;
    prepare(h);
    ASSERT_EQ(run_field(h, 2, kLeft), kNoKey);
    auto screen = h.screen();
    EXPECT_TRUE(screen->reverse_span(6, 28, 30));
    EXPECT_FALSE(screen->reverse(6, 32));
    // On the last letter of "oui".
    EXPECT_EQ(screen->cursor_row(), 6);
    EXPECT_EQ(screen->cursor_column(), 30);
}

// A digit stores itself plus one, and a space stores 0 for no disk. Before a digit or space is
// typed other keys beep; Up, Down and '+' then leave with the old value, while Left and Enter wait
// for another key.
TEST(NetworkPage, SpoolDisk) {
    struct Case {
        std::string keys;
        int key;
        int stored;
        std::size_t beeps;
        const char* shown;
    };
    // "09X" shows that a second digit replaces the first, giving 9 stored as 10, and that after an
    // entry a key such as X or ':' is handed back without a beep. A stored 0 shows as '/', the
    // character just before '0'.
    const Case cases[] = {
        {" Q", 'Q', 0, 0, "/"},
        {"7Q", 'Q', 8, 0, "7"},
        {"09X", 'X', 10, 0, "9"},
        {kDown, console::key_down, 3, 1, "2"},
        {kUp, console::key_up, 3, 1, "2"},
        {"+", '+', 3, 1, "2"},
        {kLeft + "\r5:", ':', 6, 2, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        prepare(h);
        EXPECT_EQ(run_field(h, 5, c.keys), c.key);
        EXPECT_EQ(h.session->network.config.spool_disk(), c.stored);
        EXPECT_EQ(beeps(h), c.beeps);
        EXPECT_EQ(h.screen()->text(10, 22, 1), c.shown);
    }
}

// Left and Right walk along three positions: title page on, title page off with form feed, title
// page off without it. Bit 0x10 is set for no title page and 0x20 for no form feed; the other bits
// must come through unchanged.
TEST(NetworkPage, TitlePageAndFormFeedWalk) {
    struct Case {
        int options;
        std::string keys;
        int key;
        int after;
        const char* line;  // row 13 afterwards
    };
    const char* kTitleOnly = "Titre sur une page :oui/non";
    const char* kBoth = "Titre sur une page :oui/non  Saut de page :  oui/non";
    // From 0x41 Right gives 0x51 and Right again 0x71; Left goes back the same way. 0xFF ends at
    // 0xCF after two Lefts, with just the two choice bits cleared.
    const Case cases[] = {
        {0x41, kRight + "Q", 'Q', 0x51, kBoth},
        {0x41, kRight + kRight + kDown, console::key_down, 0x71, kBoth},
        {0x41, kRight + kLeft + "+", '+', 0x41, kTitleOnly},
        {0x41, kRight + kRight + kLeft + kUp, console::key_up, 0x51, kBoth},
        {0x41, kRight + kRight + kLeft + kLeft + "Q", 'Q', 0x41, kTitleOnly},
        {0x41, kLeft + "x\r" + kDown, console::key_down, 0x41, kTitleOnly},
        // Form feed off stays off while the choice is hidden.
        {0x61, kRight + "Q", 'Q', 0x71, kBoth},
        {0x71, kLeft + kLeft + "Q", 'Q', 0x41, kTitleOnly},
        {0xFF, kLeft + kLeft + "Q", 'Q', 0xCF, kTitleOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys + " from " + std::to_string(c.options));
        Harness h;
        prepare(h);
        h.session->network.config.print_options() = static_cast<std::uint8_t>(c.options);
        EXPECT_EQ(run_field(h, 6, c.keys), c.key);
        EXPECT_EQ(h.session->network.config.print_options(), c.after);
        EXPECT_EQ(h.screen()->trimmed_row(13), c.line);
        EXPECT_EQ(beeps(h), 0u);
    }
}

TEST(NetworkPage, FormFeedChoiceShowsTheCurrentValue) {
    Harness h;
    prepare(h);
    h.session->network.config.print_options() = 0x61;  // no form feed, title page on
    // Right turns the title page off, which makes the hidden form feed choice appear. It must show
    // the stored "non" and not a default "oui".
    ASSERT_EQ(run_field(h, 6, kRight), kNoKey);
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(13), "Titre sur une page :oui/non  Saut de page :  oui/non");
    EXPECT_TRUE(screen->reverse_span(13, 25, 27));  // title page non
    EXPECT_TRUE(screen->reverse_span(13, 50, 52));  // form feed non
    EXPECT_FALSE(screen->reverse(13, 46));
}

// A letter, small or capital, copies the code of that drive from the drive table into the map, so
// 'A' stores 0x01 and 'C' would store 0x83. A space stores 0. Up, '+' and 'Q' leave, Down beeps
// and stays, and Left on the first disk does nothing.
TEST(NetworkPage, DiskMapField) {
    struct Case {
        std::string keys;
        int key;
        // Rows list five codes; the remaining elements are zero-initialised, which matches the
        // five disks without a drive.
        std::array<int, 10> map;
        std::size_t beeps;
    };
    // Before: C C A B D and five disks without a drive; drives A and C defined.
    const Case cases[] = {
        {"A" + kUp, console::key_up, {0x01, 0x83, 0x01, 0x02, 0x44}, 0},
        {"B+", '+', {0x83, 0x83, 0x01, 0x02, 0x44}, 1},
        {kLeft + kRight + " Q", 'Q', {0x83, 0, 0x01, 0x02, 0x44}, 0},
        {kDown + "\rKZ" + kLeft + "a+", '+', {0x01, 0x83, 0x01, 0x02, 0x44}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        prepare(h);
        EXPECT_EQ(run_field(h, 7, c.keys), c.key);
        for (int disk = 0; disk < 10; ++disk) {
            EXPECT_EQ(h.session->network.config.disk_map(disk),
                      c.map[static_cast<std::size_t>(disk)]);
        }
        EXPECT_EQ(beeps(h), c.beeps);
    }
}

TEST(NetworkPage, DiskMapStopsAtTheLastDisk) {
    std::string keys;
    for (int i = 0; i < 12; ++i) keys += kRight;
    Harness h;
    prepare(h);
    h.session->network.config.disk_map(9) = 0xC5;  // kept until the user changes disk 9
    // Nine Rights reach disk 9 and the other three are passed over silently. C then replaces 0xC5
    // with 0x83, the code of drive C, and Left goes back to disk 8.
    EXPECT_EQ(run_field(h, 7, keys + "C" + kLeft + "Q"), 'Q');
    EXPECT_EQ(h.session->network.config.disk_map(9), 0x83);
    EXPECT_EQ(h.session->network.config.disk_map(8), 0);
    EXPECT_EQ(beeps(h), 0u);
    auto screen = h.screen();
    // Columns 37 to 39 are disk 8, still blank, the gap, and disk 9 with its new letter. The
    // cursor is on disk 8, at 21 + 2 * 8 = 37.
    EXPECT_EQ(screen->text(17, 37, 3), "  C");
    EXPECT_EQ(screen->cursor_column(), 37);
}

// Fields run from 0 to 7. For 8 the call returns 0 at once instead of handing back a key, and the
// header is compared whole.
TEST(NetworkPage, UnknownFieldChangesNothing) {
    Harness h;
    prepare(h);
    const auto before = h.session->network.config.bytes;
    EXPECT_EQ(run_field(h, 8, "A"), 0);
    EXPECT_EQ(h.session->network.config.bytes, before);
}

// The check starts at the given index so that a disk prefix can be skipped. At least one character
// must follow it: "3:" from 2 is as empty as "".
TEST(NetworkPage, NameCharacters) {
    struct Case {
        const char* text;
        int start;
        bool valid;
    };
    // Digits pass, and so do the characters from 'A' up to 0x7F that are tried here, punctuation
    // included. '@', just below 'A', and 0x80, just above 0x7F, mark the two ends.
    const Case cases[] = {
        {"PROG", 0, true},  {"09AZ", 0, true}, {"A[\\]^_`z\x7F", 0, true}, {"", 0, false},
        {"3:", 2, false},   {"3:AB", 2, true}, {"A$", 0, false},           {"A.B", 0, false},
        {"A:B", 0, false},  {"A/B", 0, false}, {"A B", 0, false},          {"A\x80", 0, false},
        {"\x1b", 0, false}, {"@", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(network::check_name_chars(c.text, c.start), c.valid);
    }
}

}  // namespace
}  // namespace orbiconf::testing
