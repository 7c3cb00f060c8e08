/*
 * Checks the operations on an EntryTable: removing, appending and paging entries, and parsing the
 * file reference an entry holds. The tests that move entries start from label_table, whose slots
 * each carry a recognisable byte pattern, then compare whole slots to see what was copied, cleared
 * or left. Tests that type keys queue them on the harness's terminal before h.run starts the call,
 * and beeped looks for the bell afterwards. Slots past the count are checked too, because old
 * bytes stay there after a removal.
 */
#include "entries/entry_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/entry_shapes.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

using entries::EntryTable;
using entries::FileReference;
using Slot = std::array<std::uint8_t, entries::kEntryRecordSize>;

// A slot whose every byte tells which entry it was made for.
Slot marked(int mark) {
    // Byte i is mark * 7 + i, modulo 256. Marks 1 to 20 start at 7 to 140, less than 256 apart, so
    // two different marks disagree at every index and one wrongly copied byte shows up.
    Slot slot;
    for (std::size_t i = 0; i < slot.size(); ++i) {
        slot[i] = static_cast<std::uint8_t>(mark * 7 + static_cast<int>(i));
    }
    return slot;
}

// A label table (108-byte records, 20 slots, 4 a page) holding `count` marked entries and
// marked leftovers in the other slots.
EntryTable label_table(int count) {
    // All the slots are marked, not just the first count, so that a test can tell a slot left
    // alone from one cleared or overwritten.
    EntryTable table;
    shape_as_labels(table);
    table.count = static_cast<std::int16_t>(count);
    for (int k = 1; k <= entries::kEntrySlots; ++k)
        table.slots[static_cast<std::size_t>(k - 1)] = marked(k);
    return table;
}

// Flushes first, so that a bell the console still holds reaches the terminal's output. Looped
// tests build a Harness for each case, which keeps one case's bell from counting in the next.
bool beeped(Harness& h) {
    h.console.flush();
    return h.terminal.output().find('\a') != std::string::npos;
}

// Removing entry 2 of 3 copies entry 3 down one slot and lowers the count. The slot it came from
// isn't cleared, so marked(3) is there twice, once past the count.
TEST(EntryTableRemove, ClosesTheGapAndKeepsTheLastSlot) {
    Harness h;
    EntryTable table = label_table(3);
    ASSERT_TRUE(entries::remove_entry(h.console, table, 2));
    EXPECT_EQ(table.count, 2);
    EXPECT_EQ(table.slots[0], marked(1));
    EXPECT_EQ(table.slots[1], marked(3));
    EXPECT_EQ(table.slots[2], marked(3));  // the former entry 3 stays in its slot
    EXPECT_EQ(table.slots[3], marked(4));
    EXPECT_FALSE(beeped(h));
}

TEST(EntryTableRemove, OutOfRangeBeepsAndChangesNothing) {
    for (int n : {0, 4, -1, 21}) {
        SCOPED_TRACE(n);
        Harness h;
        EntryTable table = label_table(3);
        const EntryTable before = table;
        EXPECT_FALSE(entries::remove_entry(h.console, table, n));
        EXPECT_EQ(table.count, 3);
        EXPECT_EQ(table.slots, before.slots);
        EXPECT_TRUE(beeped(h));
    }
}

TEST(EntryTableRemove, NeverReachesPastTheCapacity) {
    // A signature count above 16 read from a file: slots 17 to 20 are never moved.
    Harness h;
    // Entry 17 is refused although it lies within the count of 20. Removing 15 copies entry 16 to
    // index 14 and stops there, so index 15 keeps marked(16) instead of receiving marked(17). The
    // count drops to 19 and isn't cut to the capacity.
    EntryTable table = label_table(20);
    table.capacity = 16;
    EXPECT_FALSE(entries::remove_entry(h.console, table, 17));
    EXPECT_TRUE(beeped(h));
    ASSERT_TRUE(entries::remove_entry(h.console, table, 15));
    EXPECT_EQ(table.slots[14], marked(16));
    EXPECT_EQ(table.slots[15], marked(16));
    EXPECT_EQ(table.slots[16], marked(17));
    EXPECT_EQ(table.count, 19);
}

TEST(EntryTableRemove, MovesOnlyTheRecordSize) {
    Harness h;
    EntryTable table = label_table(3);
    table.record_size = 44;  // the signature records
    ASSERT_TRUE(entries::remove_entry(h.console, table, 1));
    // Bytes 44 to 107 keep the pattern of entry 1: the move follows record_size, not the size of
    // the slot.
    for (std::size_t i = 0; i < 108; ++i) {
        EXPECT_EQ(table.slots[0][i], i < 44 ? marked(2)[i] : marked(1)[i]) << i;
    }
}

// Entry 4 goes to index 3, which held the leftover marked(4). It must be zeroed, because a removal
// leaves old bytes past the count that would otherwise show up in the new entry.
TEST(EntryTableAppend, ClearsTheNewEntry) {
    Harness h;
    EntryTable table = label_table(3);
    ASSERT_TRUE(entries::append_entry(h.console, table, 4));
    EXPECT_EQ(table.count, 4);
    EXPECT_EQ(table.slots[3], Slot{});
    EXPECT_EQ(table.slots[4], marked(5));
    EXPECT_FALSE(beeped(h));
}

TEST(EntryTableAppend, RefusedWithABeep) {
    struct Case {
        const char* why;
        int count;
        int capacity;
        int n;
    };
    const Case cases[] = {
        {"labels full", 20, 20, 21},
        {"signatures full", 16, 16, 17},
        {"past count + 1", 3, 20, 5},
        {"zero", 0, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Harness h;
        EntryTable table = label_table(c.count);
        table.capacity = static_cast<std::int16_t>(c.capacity);
        const EntryTable before = table;
        EXPECT_FALSE(entries::append_entry(h.console, table, c.n));
        EXPECT_EQ(table.count, c.count);
        EXPECT_EQ(table.slots, before.slots);
        EXPECT_TRUE(beeped(h));
    }
}

TEST(EntryTableRemoveByNumber, TypedLines) {
    struct Case {
        const char* keys;
        int count;
        int removed;  // 0: none
        bool beep;
    };
    // At most two characters count once leading blanks are passed: 123 gives 12, and +12 gives +1,
    // so entry 1. A line without a number, such as x or a lone sign, ends the call silently, while
    // a number outside 1 to count beeps. The last key string is split because \x7f1 would be read
    // as one longer hex escape.
    const Case cases[] = {
        {"12x\r", 13, 12, false},
        {"123\r", 13, 12, false},
        {"x\r", 13, 0, false},
        {"  3\r", 5, 3, false},
        {"\r  \r2\r", 5, 2, false},  // blank lines are skipped
        {"+2\r", 5, 2, false},
        {"+12\r", 13, 1, false},  // the sign is one of the two characters
        {"-1\r", 5, 0, true},
        {"0\r", 5, 0, true},
        {"6\r", 5, 0, true},
        {"-\r", 5, 0, false},
        {"4\x7f"
         "1\r",
         5, 1, false},  // corrected before Enter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        EntryTable table = label_table(c.count);
        h.terminal.keys(c.keys);
        ASSERT_TRUE(h.run([&] { entries::remove_by_number(h.console, table); }));
        EXPECT_TRUE(h.terminal.script_done());
        EXPECT_EQ(table.count, c.removed != 0 ? c.count - 1 : c.count);
        if (c.removed != 0) {
            // This holds because each removal in the list has a later entry to move down into the
            // freed slot.
            EXPECT_EQ(table.slots[static_cast<std::size_t>(c.removed - 1)], marked(c.removed + 1));
            if (c.removed > 1) {
                EXPECT_EQ(table.slots[static_cast<std::size_t>(c.removed - 2)],
                          marked(c.removed - 1));
            }
        }
        EXPECT_EQ(beeped(h), c.beep);
    }
}

TEST(EntryTableRemoveByNumber, PageThatLostItsLastEntryGoesBack) {
    struct Case {
        int count;
        int page;
        const char* keys;
        int page_after;
    };
    // The page falls back only when it lies past the new last page, wherever the removed entry
    // was: 9 entries less entry 2 leave 8, and (8 - 1) / 4 = 1.
    const Case cases[] = {
        {5, 1, "1\r", 0},  // (4 - 1) / 4 = 0 < 1
        {5, 1, "5\r", 0}, {6, 1, "6\r", 1},
        {9, 2, "2\r", 1}, {1, 0, "1\r", 0},  // nothing left: page stays
        {5, 1, "7\r", 1},                    // nothing removed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + c.keys);
        Harness h;
        EntryTable table = label_table(c.count);
        table.page = static_cast<std::int16_t>(c.page);
        h.terminal.keys(c.keys);
        ASSERT_TRUE(h.run([&] { entries::remove_by_number(h.console, table); }));
        EXPECT_EQ(table.page, c.page_after);
    }
}

TEST(EntryTableRemoveByNumber, EchoesTheLine) {
    Harness h;
    EntryTable table = label_table(5);
    h.console.set_cursor(23, 1);
    h.console.put_text("Num\x82ro ? ");
    h.terminal.keys("3\r");
    ASSERT_TRUE(h.run([&] { entries::remove_by_number(h.console, table); }));
    EXPECT_EQ(h.screen()->trimmed_row(23), "Numéro ? 3");
}

TEST(EntryTableRemoveByNumber, LineStaysOnThePromptRow) {
    Harness h;
    EntryTable table = label_table(5);
    h.console.set_cursor(1, 1);
    h.console.put_text("TOP");
    h.console.set_cursor(23, 1);
    h.console.put_text("Num\x82ro ? ");
    // Blank lines, then more digits than the row can show after the prompt.
    h.terminal.keys("\r \r\r" + std::string(75, '9') + "\r");
    // The prompt takes 9 columns and 70 digits follow, up to column 79; the other 5 aren't shown.
    // Neither the blank lines nor the long one may scroll the screen, which would push TOP off row
    // 1.
    ASSERT_TRUE(h.run([&] { entries::remove_by_number(h.console, table); }));
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(1), "TOP") << screen->dump();
    EXPECT_EQ(screen->trimmed_row(23), "Numéro ? " + std::string(70, '9'));
    EXPECT_EQ(screen->trimmed_row(24), "");
    EXPECT_EQ(screen->trimmed_row(25), "");
    EXPECT_EQ(table.count, 5);  // 99 is out of range
}

TEST(EntryTableAdd, RunsTheFormOnTheNewEntry) {
    Harness h;
    EntryTable table = label_table(3);
    std::vector<int> forms;
    entries::add_entry(h.console, table, [&](int n) {
        forms.push_back(n);
        EXPECT_EQ(entries::entry(table, n), Slot{});
    });
    EXPECT_EQ(forms, std::vector<int>{4});
    EXPECT_EQ(table.count, 4);
}

TEST(EntryTableAdd, FullTableSaysSoAndWaitsForAKey) {
    Harness h;
    EntryTable table = label_table(20);
    const EntryTable before = table;
    bool form_ran = false;
    // Two keys are queued so that the one left over makes script_done false, which shows that the
    // call didn't read both.
    h.terminal.keys("z").keys("A");
    ASSERT_TRUE(
        h.run([&] { entries::add_entry(h.console, table, [&](int) { form_ran = true; }); }));
    EXPECT_FALSE(form_ran);
    EXPECT_EQ(table.count, 20);
    EXPECT_EQ(table.slots, before.slots);
    EXPECT_TRUE(beeped(h));
    auto screen = h.screen();
    EXPECT_EQ(screen->text(20, 15, 13), "Plus de place");
    EXPECT_EQ(screen->text(20, 1, 14), std::string(14, ' '));
    // One key taken, no echo.
    EXPECT_FALSE(h.terminal.script_done());
    EXPECT_EQ(screen->trimmed_row(20), "              Plus de place");
}

TEST(EntryTablePaging, NextPreviousLast) {
    struct Case {
        int count;
        int page;
        int next;
        int previous;
        int last;
    };
    // The last page is (count - 1) / 4: 4 entries still fit page 0, 5 need page 1, and 20 end on
    // page 4. Moving past either end leaves the page as it is.
    const Case cases[] = {
        {0, 0, 0, 0, 0}, {4, 0, 0, 0, 0}, {5, 0, 1, 0, 1},
        {5, 1, 1, 0, 1}, {9, 0, 1, 0, 2}, {20, 3, 4, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " page " + std::to_string(c.page));
        EntryTable table = label_table(c.count);
        table.page = static_cast<std::int16_t>(c.page);
        entries::next_page(table);
        EXPECT_EQ(table.page, c.next);
        table.page = static_cast<std::int16_t>(c.page);
        entries::previous_page(table);
        EXPECT_EQ(table.page, c.previous);
        table.page = static_cast<std::int16_t>(c.page);
        entries::last_page(table);
        EXPECT_EQ(table.page, c.last);
    }
}

TEST(EntryTablePaging, SignaturePagesOfThree) {
    EntryTable table = label_table(4);
    table.per_page = 3;
    entries::last_page(table);
    EXPECT_EQ(table.page, 1);
    entries::next_page(table);
    EXPECT_EQ(table.page, 1);
}

TEST(EntryTableNames, ValidNameCharacters) {
    for (int c = 0; c < 256; ++c) {
        // The upper range has no gap from A to 0x7F, so lower-case letters, [ and _ pass. Space,
        // -, : and @ are refused, as is everything from 0x80 up.
        const bool expected = c == '$' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 0x7F);
        EXPECT_EQ(entries::valid_name_char(static_cast<std::uint8_t>(c)), expected) << c;
    }
}

std::string name_of(const EntryTable& table, int n) {
    const auto& slot = entries::entry(table, n);
    return std::string(slot.begin() + 33, slot.begin() + 41);
}

std::string ext_of(const EntryTable& table, int n) {
    const auto& slot = entries::entry(table, n);
    return std::string(slot.begin() + 41, slot.begin() + 44);
}

TEST(EntryTableNames, ParseFileReference) {
    struct Case {
        const char* text;
        std::int16_t machine;
        const char* old_ext;  // three bytes
        bool valid;
        const char* name;
        const char* ext;
    };
    const std::string zeros(3, '\0');
    // The name ends at the dot or after 8 characters. If no dot comes next, as in ABCDEFGHI.MO5,
    // the old extension stays, so the result depends on what the slot held. Machine 0 takes MO5, 1
    // takes TO7 and 2 takes either. Extension characters after the third are ignored, and missing
    // ones become spaces, which are refused.
    const Case cases[] = {
        {"ABCDEFGH.MO5", 0, "\0\0\0", true, "ABCDEFGH", "MO5"},
        {"ABCDEFGHI.MO5", 0, "\0\0\0", false, "ABCDEFGH", "\0\0\0"},
        {"ABCDEFGHI.MO5", 0, "MO5", true, "ABCDEFGH", "MO5"},  // a modified entry
        {".MO5", 0, "\0\0\0", true, "        ", "MO5"},
        {"A.MO", 0, "\0\0\0", false, "A       ", "MO "},
        {"A.MO5X", 0, "\0\0\0", true, "A       ", "MO5"},
        {"A-B.MO5", 0, "\0\0\0", false, "A-B     ", "MO5"},
        {"JEU.TO7", 0, "\0\0\0", false, "JEU     ", "TO7"},
        {"JEU.TO7", 1, "\0\0\0", true, "JEU     ", "TO7"},
        {"JEU.MO5", 1, "\0\0\0", false, "JEU     ", "MO5"},
        {"JEU.TO7", 2, "\0\0\0", true, "JEU     ", "TO7"},
        {"JEU.MO5", 2, "\0\0\0", true, "JEU     ", "MO5"},
        {"JEU.DAT", 2, "\0\0\0", false, "JEU     ", "DAT"},
        {"JEU", 0, "\0\0\0", false, "JEU     ", "\0\0\0"},
        {"JEU", 0, "MO5", true, "JEU     ", "MO5"},
        {"", 0, "\0\0\0", false, "        ", "\0\0\0"},
        {"J E.MO5", 0, "\0\0\0", false, "J E     ", "MO5"},
        {"JEU.M 5", 0, "\0\0\0", false, "JEU     ", "M 5"},
        {"$1_[.MO5", 0, "\0\0\0", true, "$1_[    ", "MO5"},
        {"JEU.", 0, "MO5", false, "JEU     ", "   "},
        {"\x82T\x82.MO5", 0, "\0\0\0", false, "\x82T\x82     ", "MO5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EntryTable table = label_table(3);
        auto& slot = entries::entry(table, 2);
        std::copy_n(c.old_ext, 3, slot.begin() + 41);
        const Slot before = slot;
        EXPECT_EQ(entries::parse_file_reference(table, 2, c.text, c.machine), c.valid);
        EXPECT_EQ(name_of(table, 2), c.name);
        // The length is given because a string built from zeros alone would end at the first one.
        EXPECT_EQ(ext_of(table, 2), std::string(c.ext, 3));
        // Nothing outside the name and extension moves.
        for (std::size_t i = 0; i < slot.size(); ++i) {
            if (i < 33 || i >= 44) {
                EXPECT_EQ(slot[i], before[i]) << i;
            }
        }
    }
}

TEST(EntryTableNames, DrivePrefix) {
    struct Case {
        const char* text;
        bool accepted;
        int drive;  // stored value; -1: left as it was
    };
    // The stored drive is the digit plus one, and 1 without a prefix. A colon makes a prefix only
    // in second place, so 12:JEU.MO5 is read as a name and refused for its colon. The drive is
    // stored even when the rest is refused, as in 1:ABCDEFGH.MO, but a letter before the colon
    // stops everything first.
    const Case cases[] = {
        {"9:JEU.MO5", true, 10},   {"0:JEU.MO5", true, 1},   {"JEU.MO5", true, 1},
        {"A:JEU.MO5", false, -1},  {":JEU.MO5", false, 1},   {"1:ABCDEFGH.MO", false, 2},
        {"ABCDEFGH.MO5", true, 1}, {"3:", false, 4},         {"", false, 1},
        {"5", false, 1},           {"12:JEU.MO5", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EntryTable table = label_table(3);
        // 0x77 lies outside the 1 to 10 a digit can store, so an untouched byte can be told from a
        // written one.
        entries::entry(table, 1)[FileReference::kDriveOffset] = 0x77;
        EXPECT_EQ(entries::accept_file_reference(table, 1, c.text, entries::kMachineMo5),
                  c.accepted);
        EXPECT_EQ(entries::entry(table, 1)[32], c.drive < 0 ? 0x77 : c.drive);
    }
}

}  // namespace
}  // namespace orbiconf::testing
