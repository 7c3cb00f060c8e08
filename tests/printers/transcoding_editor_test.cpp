/*
 * Plays scripted keys into the transcoding table editor, then checks the table it leaves, the grid
 * it edits and the page it draws. A test hands a table and a key string to run_editor, which loads
 * the printer, queues the keys and runs the editor on them. In the scripts \n acts as the down
 * arrow, \t as the right arrow, \x7f as the left arrow and \x19 as Ctrl+Y. When q reaches the page
 * loop the editor returns and the working table is compared; a script without it stops in
 * mid-edit, so that the screen and the grid can be read as they stand.
 */
#include "printers/transcoding_editor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.hpp"
#include "support/printer_fixtures.hpp"
#include "support/transcoding_fixtures.hpp"

namespace orbiconf::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kPrinter = 2;

// A parallel printer "-CDI", its working table given byte by byte; the rest of the
// working buffer is filled with 0xEE so that stray writes show.
void load_printer(printers::PrinterState& state, const Bytes& table) {
    state.config.record(kPrinter) = record_of('P', 0, "-CDI");
    auto& bytes = state.config.table(kPrinter).bytes;
    // A failed check returns from this helper before the copy below could run past the buffer;
    // gtest's ASSERT macros need a void function for that.
    ASSERT_LE(table.size(), bytes.size());
    bytes.fill(0xEE);
    for (std::size_t i = 0; i < table.size(); ++i) bytes[i] = table[i];
}

// The working table up to its end byte (the whole buffer when it has none).
Bytes table_of(const printers::PrinterState& state) {
    return up_to_end(state.config.table(kPrinter));
}

// Consecutive byte values: run_of(0x01, 3) gives 01 02 03. In a table the run must stay below
// 0xFF, which marks a free cell.
Bytes run_of(std::uint8_t first, int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(first + i));
    return out;
}

// 312 entries of one output byte: entry i has code i % 200 and output i / 200 + 1.
Bytes full_table() {
    Bytes out;
    for (int i = 0; i < 312; ++i) {
        // The modulo keeps codes at 199 or less, so none is taken for the end byte 0xFF. Entry 310
        // has code 110 (6e) and output 2, entry 110 the same code and output 1.
        out.push_back(static_cast<std::uint8_t>(i % 200));
        out.push_back(1);
        out.push_back(static_cast<std::uint8_t>(i / 200 + 1));
    }
    out.push_back(0xFF);
    return out;
}

std::string repeat(const std::string& keys, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += keys;
    return out;
}

// Counts the BEL characters in the raw terminal output, since a beep leaves no trace on the
// screen.
std::size_t beeps(const Harness& h) {
    const std::string& out = h.terminal.output();
    return static_cast<std::size_t>(std::count(out.begin(), out.end(), '\a'));
}

// Runs the editor on the table with the keys; true when it returned by itself.
bool run_editor(Harness& h, const Bytes& table, const std::string& keys) {
    load_printer(h.printers(), table);
    // All keys are queued before the editor starts. Once they run out with the editor still
    // waiting, the run ends and gives false.
    h.terminal.keys(keys);
    return h.run([&] { printers::edit_transcoding_table(h.context(), h.printers(), kPrinter); });
}

// A slot without an entry shows code ff in reverse video and five plain stars, with no cells on
// its own row or on the one below.
void expect_empty_slot(const VtermScreen& screen, int row) {
    EXPECT_EQ(screen.trimmed_row(row), "ff*****") << "row " << row;
    EXPECT_TRUE(screen.reverse_span(row, 1, 2)) << "row " << row;
    EXPECT_FALSE(screen.reverse(row, 3)) << "row " << row;
    EXPECT_EQ(screen.trimmed_row(row + 1), "") << "row " << row + 1;
}

TEST(TranscodingEditor, EmptyTableOpensInCreationWithFiveEmptySlots) {
    Harness h;
    EXPECT_FALSE(run_editor(h, {0xFF}, ""));
    auto screen = h.screen();
    EXPECT_EQ(screen->text(1, 26, 31), " CREATION TABLE DE TRANSCODAGE ") << screen->dump();
    EXPECT_TRUE(screen->reverse_span(1, 26, 56));
    EXPECT_EQ(screen->text(3, 1, 14), " 2  Nom : -CDI");
    EXPECT_EQ(screen->text(4, 5, 16), "Type:  Parallèle");
    EXPECT_EQ(screen->text(5, 12, 3), "Non");
    // Five slots a page, three rows apart: two rows for the cells and a blank one.
    for (int row : {7, 10, 13, 16, 19}) expect_empty_slot(*screen, row);
    EXPECT_EQ(screen->trimmed_row(24),
              "[M]odifie,[R]éinitialise,[Q]uitte,[+]page suivante,[-]page précèdente");
    EXPECT_EQ(screen->trimmed_row(25), "");
}

TEST(TranscodingEditor, SlotLayoutOnTwoRows) {
    Harness h;
    // Seventeen outputs are one more than a row holds: 01 to 10 (hex) fill the first row and 11
    // opens the second, followed by five free cells.
    EXPECT_FALSE(
        run_editor(h, join({entry(0x0A, run_of(0x01, 17)), entry(0xC3, {0xFE}), {0xFF}}), ""));
    auto screen = h.screen();
    EXPECT_EQ(screen->text(1, 25, 35), " MODIFICATION TABLE DE TRANSCODAGE ") << screen->dump();
    EXPECT_EQ(screen->trimmed_row(7), " a***** 1  2  3  4  5  6  7  8  9  a  b  c  d  e  f 10");
    EXPECT_EQ(screen->trimmed_row(8), "       11 __ __ __ __ __");
    EXPECT_TRUE(screen->reverse_span(7, 1, 2));
    EXPECT_FALSE(screen->reverse(7, 3));
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        // Cell k covers two columns from 8 + 3k, then a plain one: cell 0 is at 8 and 9, cell 15
        // at 53 and 54.
        EXPECT_TRUE(screen->reverse_span(7, 8 + 3 * k, 9 + 3 * k));
        EXPECT_FALSE(screen->reverse(7, 10 + 3 * k));
    }
    for (int k = 16; k < 22; ++k) {
        SCOPED_TRACE(k);
        // From cell 16 the columns start again at 8 on the row below, so the last cell, 21, is at
        // 23 and 24.
        EXPECT_TRUE(screen->reverse_span(8, 8 + 3 * (k - 16), 9 + 3 * (k - 16)));
        EXPECT_FALSE(screen->reverse(8, 10 + 3 * (k - 16)));
    }
    EXPECT_FALSE(screen->reverse(8, 1));
    // Fifteen free cells take 45 characters; the last blank is cut because trimmed_row drops it.
    EXPECT_EQ(screen->trimmed_row(10), "c3*****fe " + repeat("__ ", 15).substr(0, 44));
    EXPECT_EQ(screen->trimmed_row(11), "       __ __ __ __ __ __");
    expect_empty_slot(*screen, 13);
}

TEST(TranscodingEditor, TypedCodeAndCellsEndUpInTheTable) {
    // Ctrl+Enter or the down arrow; the right arrow also ends a code field.
    for (const char* keys : {"m41\n1B40\n\nq", "m41\n1b40\n\nq", "m41\x1b[B1B40\x1b[B\x1b[Bq",
                             "m41\x1b[C1B40\x1b[B\x1b[Cq"}) {
        SCOPED_TRACE(keys);
        Harness h;
        ASSERT_TRUE(run_editor(h, {0xFF}, keys));
        // The count 02 is not typed: it comes from the cells filled.
        EXPECT_EQ(table_of(h.printers()), (Bytes{0x41, 0x02, 0x1B, 0x40, 0xFF}));
        // Nothing written past the end byte.
        EXPECT_EQ(h.printers().config.table(kPrinter).bytes[5], 0xEE);
    }
    // The page drawn again after the mode shows the new slot.
    Harness h;
    EXPECT_FALSE(run_editor(h, {0xFF}, "m41\n1B40\n\n"));
    auto screen = h.screen();
    EXPECT_EQ(screen->text(7, 1, 15), "41*****1b 40 __");
    expect_empty_slot(*screen, 10);
    EXPECT_EQ(screen->trimmed_row(25), "");
}

TEST(TranscodingEditor, ModificationModeLines) {
    Harness h;
    EXPECT_FALSE(run_editor(h, {0xFF}, "m"));
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(24), "Vous êtes en mode modification page");
    EXPECT_EQ(screen->trimmed_row(25),
              "[ctrl Y] efface la fin de la ligne en cours de modification");
    // The mode starts on the code field of the page's first slot.
    EXPECT_EQ(screen->cursor_row(), 7);
    EXPECT_EQ(screen->cursor_column(), 1);
}

TEST(TranscodingEditor, DownOnAnEmptySlotEndsTheModeUnchanged) {
    const Bytes one = join({entry(0x20, {0x01, 0x02}), {0xFF}});
    struct Case {
        const char* name;
        Bytes table;
        const char* keys;
    };
    // A filled slot takes two downs, one for its code field and one for its cells. In the second
    // case the third down therefore falls on empty slot 1 and ends the mode.
    const Case cases[] = {
        {"empty table", {0xFF}, "m\nq"},
        {"entry kept, then the empty slot", one, "m\n\n\nq"},
        {"right arrow ends the code field too", one, "m\t\n\nq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        ASSERT_TRUE(run_editor(h, c.table, c.keys));
        EXPECT_EQ(table_of(h.printers()), c.table);
    }
}

TEST(TranscodingEditor, CodeFieldIgnoresOtherKeys) {
    // Ctrl+Y, left, Enter and letters past F do nothing; the right arrow ends the field.
    Harness h;
    EXPECT_FALSE(run_editor(h, join({entry(0x20, {0x01}), {0xFF}}), "m\x19\x7f\rZG\t"));
    EXPECT_EQ(h.printers().grid.slots[0].code(), 0x20);
    auto screen = h.screen();
    // Column 8 is cell 0: of all these keys only the right arrow moved the cursor.
    EXPECT_EQ(screen->cursor_row(), 7);
    EXPECT_EQ(screen->cursor_column(), 8);
    // The code field ignores a wrong key in silence, whereas the page loop beeps.
    EXPECT_EQ(beeps(h), 0u);
}

TEST(TranscodingEditor, SecondDigitTakesOnlyADigit) {
    // Down and Ctrl+Y in place of a second digit are ignored until a digit comes.
    Harness h;
    // The digits read are 4 and 1 for the code, then 0 and 2 for the cell. The literal is split
    // after \x19 because a hex escape takes in the hex digits that follow it, so \x192 would be a
    // single character.
    ASSERT_TRUE(run_editor(h, {0xFF},
                           "m4\n\x19\t1\n0\n\x19"
                           "2\n\nq"));
    EXPECT_EQ(table_of(h.printers()), (Bytes{0x41, 0x01, 0x02, 0xFF}));
}

TEST(TranscodingEditor, CodeCanBeTypedAgainBeforeDown) {
    Harness h;
    // Two digits do not end the code field. The cursor stays there until down or right, so 42
    // replaces 41.
    ASSERT_TRUE(run_editor(h, {0xFF}, "m4142\n33\n\nq"));
    EXPECT_EQ(table_of(h.printers()), (Bytes{0x42, 0x01, 0x33, 0xFF}));
}

TEST(TranscodingEditor, CtrlYClearsTheEndOfTheLine) {
    const Bytes table = join({entry(0x20, run_of(0x01, 7)), {0xFF}});
    Harness h;
    EXPECT_FALSE(run_editor(h, table, "m\n\t\t\t\x19"));
    // The editor has not returned here, so this reads the grid as Ctrl+Y left it. Output cell k is
    // byte 2 + k, after the code and the count.
    const auto& slot = h.printers().grid.slots[0];
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(slot.bytes[2 + k], k + 1);
    for (std::size_t k = 3; k < 22; ++k) EXPECT_EQ(slot.bytes[2 + k], 0xFF) << "cell " << k;
    auto screen = h.screen();
    EXPECT_EQ(screen->text(7, 1, 18), "20***** 1  2  3 __");
    // Cells 3 to 15 are thirteen cells of three columns, starting at column 8 + 3 * 3 = 17.
    EXPECT_EQ(screen->text(7, 17, 39), repeat("__ ", 13));
    EXPECT_EQ(screen->text(8, 8, 18), repeat("__ ", 6));
    for (int k = 3; k < 22; ++k) {
        int row = k < 16 ? 7 : 8;
        int column = 8 + 3 * (k < 16 ? k : k - 16);
        EXPECT_TRUE(screen->reverse_span(row, column, column + 1)) << "cell " << k;
    }
    // The cursor is back on cell 3.
    EXPECT_EQ(screen->cursor_row(), 7);
    EXPECT_EQ(screen->cursor_column(), 17);

    // Down ends the cell input; the recount leaves count 3.
    Harness q;
    // After Ctrl+Y, the first down ends the cells, the second ends the mode on empty slot 1, and q
    // quits.
    ASSERT_TRUE(run_editor(q, table, "m\n\t\t\t\x19\n\nq"));
    EXPECT_EQ(table_of(q.printers()), join({entry(0x20, {0x01, 0x02, 0x03}), {0xFF}}));
}

TEST(TranscodingEditor, CtrlYLowersTheBoundOfTheRightArrow) {
    // After Ctrl+Y on cell 2, the right arrow there ends the cell input.
    Harness h;
    // With the bound still at 7, the right arrow would move to cell 3, the down would only end the
    // cells, and q would land in the code field of slot 1. The editor would then not return and
    // the assertion would fail.
    ASSERT_TRUE(run_editor(h, join({entry(0x20, run_of(0x01, 7)), {0xFF}}), "m\n\t\t\x19\t\nq"));
    EXPECT_EQ(table_of(h.printers()), join({entry(0x20, {0x01, 0x02}), {0xFF}}));
}

TEST(TranscodingEditor, FFInACellEndsTheOutputThere) {
    Harness h;
    // Two right arrows reach cell 2, where FF replaces A3. The count stops at the first FF, so A4
    // and A5 are dropped though they were not touched.
    ASSERT_TRUE(run_editor(h, join({entry(0x30, {0xA1, 0xA2, 0xA3, 0xA4, 0xA5}), {0xFF}}),
                           "m\n\t\tFF\n\nq"));
    EXPECT_EQ(table_of(h.printers()), join({entry(0x30, {0xA1, 0xA2}), {0xFF}}));
}

TEST(TranscodingEditor, RightArrowReachesOneCellPastTheCount) {
    // Bound = count: the right arrow may reach cell 2 of a count-2 slot, so a byte can be
    // added; one more right there ends the cell input.
    const Bytes table = join({entry(0x30, {0xA1, 0xA2}), {0xFF}});
    struct Case {
        const char* keys;
        Bytes expected;
    };
    // The second script ends the cells with its third right arrow, so a single down is enough to
    // end the mode. The third goes right, then left, and overwrites cell 0; the count stays 2.
    const Case cases[] = {
        {"m\n\t\tCC\n\nq", join({entry(0x30, {0xA1, 0xA2, 0xCC}), {0xFF}})},
        {"m\n\t\t\t\nq", table},
        {"m\n\t\x7f"
         "B1\n\nq",
         join({entry(0x30, {0xB1, 0xA2}), {0xFF}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        ASSERT_TRUE(run_editor(h, table, c.keys));
        EXPECT_EQ(table_of(h.printers()), c.expected);
    }
}

TEST(TranscodingEditor, FullOutputEndsTheCellInputByItself) {
    std::string keys = "m50\n";
    for (int i = 1; i <= 22; ++i) {
        // Two hex digits and the terminating null. The loop types 01 to 16 (hex), one pair for
        // each of the 22 cells.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", i);
        keys += digits;
    }
    // The next Down is already the code field of slot 1: it ends the mode.
    keys += "\nq";
    Harness h;
    ASSERT_TRUE(run_editor(h, {0xFF}, keys));
    EXPECT_EQ(table_of(h.printers()), join({entry(0x50, run_of(0x01, 22)), {0xFF}}));
}

TEST(TranscodingEditor, RightArrowOnCell21OfAFullSlotEndsTheCellInput) {
    const Bytes table = join({entry(0x60, run_of(0x10, 22)), {0xFF}});
    Harness h;
    // The count is 22 but there is no cell 22, so the last of the 22 right arrows ends the input
    // instead of moving.
    ASSERT_TRUE(run_editor(h, table, "m\n" + repeat("\t", 22) + "\nq"));
    EXPECT_EQ(table_of(h.printers()), table);

    // Twenty-one right arrows stop on cell 21, on the row below.
    Harness c;
    EXPECT_FALSE(run_editor(c, table, "m\n" + repeat("\t", 21)));
    auto screen = c.screen();
    EXPECT_EQ(screen->cursor_row(), 8);
    // Cell 21 is the sixth on the second row: 21 - 16 = 5, hence column 23.
    EXPECT_EQ(screen->cursor_column(), 8 + 3 * 5);
}

TEST(TranscodingEditor, SlotWithoutOutputIsTakenAgain) {
    struct Case {
        const char* name;
        Bytes table;
        std::string keys;
        Bytes expected;
    };
    // Leaving the cells with none filled returns to the code field of the same slot. In the first
    // case the second down does this, the third accepts code 41 again and 07 then fills cell 0.
    // The last case gets there by clearing an existing output, and code 20 survives.
    const Case cases[] = {
        {"given an output the second time", {0xFF}, "m41\n\n\n07\n\nq", {0x41, 0x01, 0x07, 0xFF}},
        {"code FF ends the table", {0xFF}, "m41\n\nFF\nq", {0xFF}},
        {"Ctrl+Y on cell 0",
         join({entry(0x20, {0x09}), {0xFF}}),
         "m\n\x19\n\n0A\n\nq",
         {0x20, 0x01, 0x0A, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        ASSERT_TRUE(run_editor(h, c.table, c.keys));
        EXPECT_EQ(table_of(h.printers()), c.expected);
    }
}

TEST(TranscodingEditor, CodeFFOnAnEntryEndsTheTableThere) {
    const Bytes table =
        join({entry(0x20, {0x01}), entry(0x21, {0x02}), entry(0x22, {0x03}), {0xFF}});
    Harness h;
    ASSERT_TRUE(run_editor(h, table, "m\n\nFF\nq"));
    EXPECT_EQ(table_of(h.printers()), join({entry(0x20, {0x01}), {0xFF}}));
    const auto& grid = h.printers().grid;
    // FF typed as a code clears that slot and those after it, so the entry for 22 goes too. ASSERT
    // stops at the first wrong byte rather than reporting thousands.
    for (int s = 1; s < printers::kSlotCount; ++s) {
        for (std::uint8_t byte : grid.slot(s).bytes) ASSERT_EQ(byte, 0xFF) << "slot " << s;
    }
}

TEST(TranscodingEditor, PagesStopAtBothEnds) {
    const Bytes table = full_table();
    struct Case {
        const char* name;
        std::string keys;
        const char* first_row;   // row 7
        const char* second_row;  // row 10
    };
    // Five slots a page put slots 310 and 311 on page 62, the last. In the last case one plus too
    // many must not be counted: otherwise the minus would lead back to 62 and not to 61, whose
    // first slot is 305 (code 105, or 69 in hex).
    const Case cases[] = {
        {"page 0, minus stays", "-", " 0***** 1 __", " 1***** 1 __"},
        {"page 1", "+", " 5***** 1 __", " 6***** 1 __"},
        {"page 62", repeat("+", 62), "6e***** 2 __", "6f***** 2 __"},
        {"page 62, plus stays", repeat("+", 64), "6e***** 2 __", "6f***** 2 __"},
        {"back to 61", repeat("+", 63) + "-", "69***** 2 __", "6a***** 2 __"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        EXPECT_FALSE(run_editor(h, table, c.keys));
        auto screen = h.screen();
        EXPECT_EQ(screen->text(7, 1, 12), c.first_row);
        EXPECT_EQ(screen->text(10, 1, 12), c.second_row);
        EXPECT_EQ(beeps(h), 0u);
    }
    // Page 62 holds two slots only: the rest of the work area is blank.
    Harness h;
    EXPECT_FALSE(run_editor(h, table, repeat("+", 62)));
    auto screen = h.screen();
    for (int row = 13; row <= 22; ++row) EXPECT_EQ(screen->trimmed_row(row), "") << row;
}

TEST(TranscodingEditor, PageLoopBeepsAtOtherKeys) {
    Harness h;
    // The letter x, Enter and the digit 5 each beep; q does not.
    ASSERT_TRUE(run_editor(h, {0xFF}, "x\r5q"));
    EXPECT_EQ(beeps(h), 3u);
}

TEST(TranscodingEditor, ModifyingPage62StopsAfterSlot311) {
    const Bytes table = full_table();
    Harness h;
    // Slots 310 and 311 take two downs each. The mode then ends by itself, with no empty slot to
    // stop on, and q is read by the page loop.
    ASSERT_TRUE(run_editor(h, table, repeat("+", 62) + "m\n\n\n\nq"));
    EXPECT_EQ(table_of(h.printers()), table);
}

TEST(TranscodingEditor, SlotAfterAGapIsDropped) {
    const Bytes table =
        join({entry(0x20, {0x01}), entry(0x21, {0x02, 0x03}), entry(0x22, {0x04}), {0xFF}});
    Harness h;
    // Two pluses lead to page 2, whose first slot is 10, while slots 3 to 9 are empty. The rebuilt
    // table ends at the first empty slot, so the new entry stays in the grid but does not reach
    // the table.
    ASSERT_TRUE(run_editor(h, table, "++m55\n01\n\nq"));
    EXPECT_EQ(h.printers().grid.slots[10].code(), 0x55);
    EXPECT_EQ(table_of(h.printers()), table);
}

TEST(TranscodingEditor, TwoSlotsWithTheSameCodeBothStay) {
    Harness h;
    // Entries are neither merged nor sorted: the order of the slots is the order in the table.
    ASSERT_TRUE(run_editor(h, {0xFF}, "m41\n01\n41\n02\n\nq"));
    EXPECT_EQ(table_of(h.printers()), join({entry(0x41, {0x01}), entry(0x41, {0x02}), {0xFF}}));
}

TEST(TranscodingEditor, ResetRestoresTheTableAsOpened) {
    const Bytes table = join({entry(0x20, {0x01}), entry(0x21, {0x02}), {0xFF}});
    // Slot 0 gets code 42 and one more byte, slot 1 an end: then + and R.
    const std::string change = "m42\n\t11\nFF\n+R";
    Harness h;
    EXPECT_FALSE(run_editor(h, table, change));
    auto screen = h.screen();
    // R also goes back to page 0 from the page that + had opened.
    EXPECT_EQ(screen->text(7, 1, 12), "20***** 1 __");
    EXPECT_EQ(screen->text(10, 1, 12), "21***** 2 __");
    expect_empty_slot(*screen, 13);

    Harness q;
    ASSERT_TRUE(run_editor(q, table, change + "q"));
    EXPECT_EQ(table_of(q.printers()), table);

    // Without R the changes are kept.
    Harness k;
    // Slot 0 keeps its first byte 01 and gains 11 in cell 1; FF as the code of slot 1 removes
    // entry 21.
    ASSERT_TRUE(run_editor(k, table, "m42\n\t11\nFF\nq"));
    EXPECT_EQ(table_of(k.printers()), join({entry(0x42, {0x01, 0x11}), {0xFF}}));
}

TEST(TranscodingEditor, QuitAtOnceRewritesTheSameEntries) {
    // A count-0 entry, as a file written elsewhere may hold, and bytes after the end byte.
    const Bytes table = join({entry(0x0A, {0x0D, 0x0A}),
                              entry(0x82, {}),
                              entry(0x82, run_of(0x30, 22)),
                              {0xFF, 0x12, 0x34}});
    Harness h;
    // Loaded here and not through run_editor, because the buffer has to be copied between the
    // loading and the run.
    load_printer(h.printers(), table);
    const auto before = h.printers().config.table(kPrinter).bytes;
    h.terminal.keys("q");
    ASSERT_TRUE(
        h.run([&] { printers::edit_transcoding_table(h.context(), h.printers(), kPrinter); }));
    // The whole buffer is compared, so the count-0 entry, the repeated code 82 and the bytes after
    // the end byte must all come through unchanged.
    EXPECT_EQ(h.printers().config.table(kPrinter).bytes, before);
    // The editor leaves a cleared screen.
    EXPECT_EQ(h.screen()->dump(), std::string(25, '\n'));
}

}  // namespace
}  // namespace orbiconf::testing
