/*
 * Checks removing a label by a typed number and adding one, called directly on a table without the
 * list around them. Keys are queued first, the command then runs inside the harness, and the
 * table, pager, screen and beep are read afterwards. The run gives true only if the command
 * returned before the keys ran out, so the key strings also fix how much input is taken. Numbers
 * are counted from 1, while the entries array starts at 0.
 */
#include "labels/label_commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "labels/label_table_fixtures.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

using labels::LabelEntry;
using labels::LabelTable;

lists::Pager first_page() {
    return lists::Pager{labels::kLabelsPerPage};
}

// The console is flushed first, since a beep still waiting in its buffer would not yet be in the
// terminal's output.
bool beeped(Harness& h) {
    h.console.flush();
    return h.terminal.output().find('\a') != std::string::npos;
}

TEST(LabelTableRemoveByNumber, TypedLines) {
    struct Case {
        const char* keys;
        int count;
        int removed;  // 0: none
        bool beep;
    };
    // Two characters at most count: "123" gives 12, and "+12" gives "+1", hence 1. Lines without a
    // number, such as "x" or "-", remove nothing and stay silent, whereas a number outside 1 to
    // count (-1, 0, or 6 of 5) beeps.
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
        LabelTable table = label_table(c.count);
        lists::Pager pager = first_page();
        h.terminal.keys(c.keys);
        ASSERT_TRUE(h.run([&] {
            labels::remove_by_number(h.console, table, pager, {"Num\x82ro", {}});
        }));
        // Keys past the second character must be consumed up to Enter, or they would be left for
        // the next command.
        EXPECT_TRUE(h.terminal.script_done());
        EXPECT_EQ(table.count, c.removed != 0 ? c.count - 1 : c.count);
        // Later labels move down one place: removing 12 of 13 leaves marked(13) in entries[11] and
        // marked(11) in entries[10]. No case removes the last label, which has no successor to
        // compare.
        if (c.removed != 0) {
            EXPECT_EQ(table.entries[static_cast<std::size_t>(c.removed - 1)],
                      marked(c.removed + 1));
            if (c.removed > 1) {
                EXPECT_EQ(table.entries[static_cast<std::size_t>(c.removed - 2)],
                          marked(c.removed - 1));
            }
        }
        EXPECT_EQ(beeped(h), c.beep);
    }
}

TEST(LabelTableRemoveByNumber, PageThatLostItsLastEntryGoesBack) {
    struct Case {
        int count;
        int page;
        const char* keys;
        int page_after;
    };
    // The page may not exceed (labels left - 1) / 4. Removing one of 6 leaves 5, and (5 - 1) / 4 =
    // 1 keeps page 1; removing one of 9 leaves 8, and 7 / 4 = 1 brings page 2 back to 1.
    const Case cases[] = {
        {5, 1, "1\r", 0},  // (4 - 1) / 4 = 0 < 1
        {5, 1, "5\r", 0}, {6, 1, "6\r", 1},
        {9, 2, "2\r", 1}, {1, 0, "1\r", 0},  // nothing left: page stays
        {5, 1, "7\r", 1},                    // nothing removed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + c.keys);
        Harness h;
        LabelTable table = label_table(c.count);
        lists::Pager pager{labels::kLabelsPerPage, c.page};
        h.terminal.keys(c.keys);
        ASSERT_TRUE(h.run([&] {
            labels::remove_by_number(h.console, table, pager, {"Num\x82ro", {}});
        }));
        EXPECT_EQ(pager.page, c.page_after);
    }
}

TEST(LabelTableRemoveByNumber, EchoesTheLine) {
    Harness h;
    LabelTable table = label_table(5);
    lists::Pager pager = first_page();
    h.console.set_cursor(23, 1);
    h.console.put_text("Num\x82ro ? ");
    h.terminal.keys("3\r");
    ASSERT_TRUE(h.run([&] {
        labels::remove_by_number(h.console, table, pager, {"Num\x82ro", {}});
    }));
    EXPECT_EQ(h.screen()->trimmed_row(23), "Numéro ? 3");
}

TEST(LabelTableRemoveByNumber, LineStaysOnThePromptRow) {
    Harness h;
    LabelTable table = label_table(5);
    lists::Pager pager = first_page();
    h.console.set_cursor(1, 1);
    h.console.put_text("TOP");
    h.console.set_cursor(23, 1);
    h.console.put_text("Num\x82ro ? ");
    // Blank lines, then more digits than the row can show after the prompt.
    h.terminal.keys("\r \r\r" + std::string(75, '9') + "\r");
    ASSERT_TRUE(h.run([&] {
        labels::remove_by_number(h.console, table, pager, {"Num\x82ro", {}});
    }));
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(1), "TOP") << screen->dump();
    EXPECT_EQ(screen->trimmed_row(23), "Numéro ? " + std::string(70, '9'));
    EXPECT_EQ(screen->trimmed_row(24), "");
    EXPECT_EQ(screen->trimmed_row(25), "");
    EXPECT_EQ(table.count, 5);  // 99 is out of range
}

TEST(LabelTableAdd, RunsTheFormOnTheNewEntry) {
    Harness h;
    LabelTable table = label_table(3);
    std::vector<int> forms;
    // The entry is appended before the form is called, so the callback gets number 4 and finds an
    // empty label to fill in.
    labels::add_entry(h.console, table, [&](int n) {
        forms.push_back(n);
        EXPECT_EQ(labels::entry(table, n), LabelEntry{});
    });
    EXPECT_EQ(forms, std::vector<int>{4});
    EXPECT_EQ(table.count, 4);
}

TEST(LabelTableAdd, FullTableSaysSoAndWaitsForAKey) {
    Harness h;
    LabelTable table = label_table(20);
    const LabelTable before = table;
    bool form_ran = false;
    // Two separate chunks: "z" acknowledges the message, and "A" has to stay unread, which the
    // script_done check below confirms.
    h.terminal.keys("z").keys("A");
    ASSERT_TRUE(h.run([&] { labels::add_entry(h.console, table, [&](int) { form_ran = true; }); }));
    EXPECT_FALSE(form_ran);
    EXPECT_EQ(table.count, 20);
    EXPECT_EQ(table.entries, before.entries);
    EXPECT_TRUE(beeped(h));
    auto screen = h.screen();
    EXPECT_EQ(screen->text(20, 15, 13), "Plus de place");
    EXPECT_EQ(screen->text(20, 1, 14), std::string(14, ' '));
    // One key taken, no echo.
    EXPECT_FALSE(h.terminal.script_done());
    EXPECT_EQ(screen->trimmed_row(20), "              Plus de place");
}

}  // namespace
}  // namespace orbiconf::testing
