/*
 * Checks that removing and appending label entries alters just the slots concerned and that
 * refused calls alter nothing. The tables start with distinct marked bytes in each slot, in use or
 * not, so moved, cleared and untouched slots can be told apart by content. Entry numbers count
 * from 1 and array indexes from 0: entry n sits in entries[n - 1].
 */
#include "labels/label_table.hpp"

#include <gtest/gtest.h>

#include "labels/label_table_fixtures.hpp"

namespace orbiconf::testing {
namespace {

using labels::LabelEntry;
using labels::LabelTable;

TEST(LabelTableRemove, ClosesTheGapAndKeepsTheLastSlot) {
    LabelTable table = label_table(3);
    ASSERT_TRUE(labels::remove_entry(table, 2));
    EXPECT_EQ(table.count, 2);
    EXPECT_EQ(table.entries[0], marked(1));
    EXPECT_EQ(table.entries[1], marked(3));
    EXPECT_EQ(table.entries[2], marked(3));  // the former entry 3 stays in its slot
    EXPECT_EQ(table.entries[3], marked(4));
}

TEST(LabelTableRemove, OutOfRangeChangesNothing) {
    // With three entries the valid numbers are 1 to 3, so 0 and 4 are the nearest misses on either
    // side.
    for (int n : {0, 4, -1, 21}) {
        SCOPED_TRACE(n);
        LabelTable table = label_table(3);
        const LabelTable before = table;
        EXPECT_FALSE(labels::remove_entry(table, n));
        EXPECT_EQ(table.count, 3);
        EXPECT_EQ(table.entries, before.entries);
    }
}

TEST(LabelTableAppend, ClearsTheNewEntry) {
    LabelTable table = label_table(3);
    ASSERT_TRUE(labels::append_entry(table, 4));
    EXPECT_EQ(table.count, 4);
    // This slot held marked(4) before the call.
    EXPECT_EQ(table.entries[3], LabelEntry{});
    EXPECT_EQ(table.entries[4], marked(5));
}

TEST(LabelTableAppend, RefusedWhenFullOrOutOfPlace) {
    struct Case {
        const char* why;
        int count;
        int n;
    };
    const Case cases[] = {
        {"full", 20, 21},
        {"past count + 1", 3, 5},
        {"zero", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LabelTable table = label_table(c.count);
        const LabelTable before = table;
        EXPECT_FALSE(labels::append_entry(table, c.n));
        EXPECT_EQ(table.count, c.count);
        EXPECT_EQ(table.entries, before.entries);
    }
}

}  // namespace
}  // namespace orbiconf::testing
