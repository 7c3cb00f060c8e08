// The grid's pure transforms: a working table spread over the 312 slots and rebuilt.
#include "printers/transcoding_grid.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/transcoding_fixtures.hpp"

namespace orbiconf::printers {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::entry;
using testing::join;
using testing::up_to_end;

// The working table given byte by byte; the rest of the buffer is filled with 0xEE so that
// stray reads show.
void load(TranscodingTable& table, const Bytes& bytes) {
    ASSERT_LE(bytes.size(), table.bytes.size());
    table.bytes.fill(0xEE);
    std::copy(bytes.begin(), bytes.end(), table.bytes.begin());
}

TEST(TranscodingGrid, ExpandFillsSlotsAndLeavesTheRestFF) {
    TranscodingTable table;
    load(table, join({entry(0x41, {0x1B, 0x40}), entry(0x42, {}), {0xFF}}));
    TranscodingGrid grid;
    // Slot 5 is dirtied first, to show that expanding also resets slots the table does not reach.
    grid.slots[5].bytes.fill(0);
    expand_table(table, grid);
    Bytes first(grid.slots[0].bytes.begin(), grid.slots[0].bytes.end());
    Bytes expected = {0x41, 0x02, 0x1B, 0x40};
    // Code, count and two outputs take 4 bytes; the other 20 of the slot are free cells.
    expected.resize(24, 0xFF);
    EXPECT_EQ(first, expected);
    EXPECT_EQ(grid.slots[1].bytes[0], 0x42);
    EXPECT_EQ(grid.slots[1].bytes[1], 0);
    for (int s = 1; s < kSlotCount; ++s) {
        // Slot 1 holds only a code and a count, both checked above, so its free bytes start at 2.
        for (std::size_t i = s == 1 ? 2 : 0; i < 24; ++i) {
            ASSERT_EQ(grid.slot(s).bytes[i], 0xFF) << "slot " << s << " byte " << i;
        }
    }
}

TEST(TranscodingGrid, ExpandStopsAtTheBoundsOfGridAndTable) {
    struct Case {
        const char* name;
        Bytes table;  // the rest of the working buffer holds 0xEE
        int slots;    // slots filled
        int count;    // their count
    };
    // Entries of 254 output bytes filling the buffer: the 29th ends inside it, the 30th
    // would end past it.
    Bytes long_entries;
    for (int i = 0; i < 30; ++i) {
        Bytes one = entry(0x10, Bytes(254, 0x20));
        long_entries.insert(long_entries.end(), one.begin(), one.end());
    }
    // Thirty entries of 256 bytes make 7680, so the cut falls inside the 30th: 29 * 256 = 7424
    // still fits.
    long_entries.resize(kWorkingTableSize);
    // Counts above 22 are cut to 22 in the slot, but the reading still steps over the full entry:
    // 31 * 240 = 7440 fits, 32 * 240 = 7680 does not. The zero bytes read as entries of two bytes
    // each, far more than 312, so there the grid sets the limit.
    const Case cases[] = {
        {"no end byte: 0xEE entries of count 0xEE, 240 bytes each", {}, 31, 22},
        {"entries past the end of the buffer", long_entries, 29, 22},
        {"more entries than slots", Bytes(7489, 0x00), 312, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TranscodingTable table;
        load(table, c.table);
        TranscodingGrid grid;
        expand_table(table, grid);
        int filled = 0;
        while (filled < kSlotCount && grid.slot(filled).bytes[0] != 0xFF) {
            EXPECT_EQ(grid.slot(filled).bytes[1], c.count) << "slot " << filled;
            ++filled;
        }
        EXPECT_EQ(filled, c.slots);
        // Whatever was read, the rebuilt table fits and ends.
        compact_table(grid, table);
        Bytes rebuilt = up_to_end(table);
        EXPECT_EQ(rebuilt.back(), 0xFF);
        // Each entry is written back as code, count and the outputs kept, plus one end byte in
        // all: 31 * 24 + 1 = 745 for the first case, 312 * 2 + 1 = 625 for the last.
        EXPECT_EQ(rebuilt.size(), static_cast<std::size_t>(filled * (2 + c.count) + 1));
    }
}

TEST(TranscodingGrid, CompactOfAFullGridFillsTheWorkingTableExactly) {
    TranscodingGrid grid;
    for (int s = 0; s < kSlotCount; ++s) {
        // The modulo keeps the codes below 0xFF, which would end the table early.
        grid.slot(s).bytes[0] = static_cast<std::uint8_t>(s % 250);
        grid.slot(s).bytes[1] = 22;
        for (std::size_t k = 0; k < 22; ++k)
            grid.slot(s).bytes[2 + k] = static_cast<std::uint8_t>(k);
    }
    TranscodingTable table;
    load(table, {});
    compact_table(grid, table);
    const auto& bytes = table.bytes;
    // 312 slots of 24 bytes take bytes 0 to 7487, which leaves the end byte at 7488.
    EXPECT_EQ(bytes[7488], 0xFF);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 22);
    // Slot 311 starts at 311 * 24 = 7464, and its last output, 21, is the byte just before the end
    // byte.
    EXPECT_EQ(bytes[7464], 311 % 250);
    EXPECT_EQ(bytes[7487], 21);
}

TEST(TranscodingGrid, RecountStopsAtTheFirstFreeCell) {
    struct Case {
        Bytes cells;
        int count;
    };
    // Only FF is a free cell: 00 counts as an output, and a byte after a free cell, such as 04
    // here, is not counted. With 22 outputs there is no free cell, and the count stops at the
    // slot's end.
    const Case cases[] = {
        {{}, 0},
        {{0x01, 0x02, 0xFF, 0x04}, 2},
        {{0x00}, 1},
        {Bytes(22, 0x00), 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        TranscodingGrid grid;
        auto& slot = grid.slots[7];
        // This sets the count byte to FF too, so a right count can only come from recount_slot.
        slot.bytes.fill(0xFF);
        slot.bytes[0] = 0x41;
        for (std::size_t k = 0; k < c.cells.size(); ++k) slot.bytes[2 + k] = c.cells[k];
        recount_slot(grid.slots[7]);
        EXPECT_EQ(slot.bytes[1], c.count);
    }
}

}  // namespace
}  // namespace orbiconf::printers
