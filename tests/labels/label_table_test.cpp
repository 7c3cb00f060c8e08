#include "labels/label_table.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace orbiconf::testing {
namespace {

using labels::LabelEntry;
using labels::LabelTable;

// A record whose every byte tells which entry it was made for.
LabelEntry marked(int mark) {
    LabelEntry label;
    for (std::size_t i = 0; i < label.bytes.size(); ++i) {
        label.bytes[i] = static_cast<std::uint8_t>(mark * 7 + static_cast<int>(i));
    }
    return label;
}

// A label table holding `count` marked entries and marked leftovers in the other records.
LabelTable label_table(int count) {
    LabelTable table;
    table.count = count;
    for (int k = 1; k <= labels::kLabelSlots; ++k)
        table.entries[static_cast<std::size_t>(k - 1)] = marked(k);
    return table;
}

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
