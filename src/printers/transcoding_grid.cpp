#include "printers/transcoding_grid.hpp"

#include <algorithm>

namespace orbiconf::printers {

void expand_table(const TranscodingTable& table, TranscodingGrid& grid) {
    const auto& bytes = table.bytes;
    for (TranscodingSlot& slot : grid.slots) slot.bytes.fill(0xFF);

    // Entries go into the slots one after another up to the end byte. A table that does not
    // fit the grid (a count above 22, more than 312 entries, no end byte) stops at the bound.
    std::size_t position = 0;
    for (TranscodingSlot& slot : grid.slots) {
        if (position + 2 > bytes.size() || bytes[position] == kTableEnd) break;
        std::size_t count = bytes[position + 1];
        if (position + 2 + count > bytes.size()) break;
        std::size_t cells = std::min<std::size_t>(count, kMaxOutputBytes);
        slot.code() = bytes[position];
        slot.count() = static_cast<std::uint8_t>(cells);
        for (std::size_t k = 0; k < cells; ++k) {
            slot.cell(static_cast<int>(k)) = bytes[position + 2 + k];
        }
        position += 2 + count;
    }
}

void compact_table(const TranscodingGrid& grid, TranscodingTable& table) {
    auto& bytes = table.bytes;
    // 312 slots of at most 24 bytes and the end byte always fit the working table.
    std::size_t position = 0;
    for (const TranscodingSlot& slot : grid.slots) {
        if (slot.bytes[0] == kTableEnd) break;
        const std::size_t count = std::min<std::size_t>(slot.bytes[1], kMaxOutputBytes);
        bytes[position++] = slot.bytes[0];
        bytes[position++] = static_cast<std::uint8_t>(count);
        for (std::size_t k = 0; k < count; ++k) bytes[position++] = slot.bytes[2 + k];
    }
    bytes[position] = kTableEnd;
}

void recount_slot(TranscodingSlot& slot) {
    int count = 0;
    while (count < kMaxOutputBytes && slot.cell(count) != 0xFF) ++count;
    slot.count() = static_cast<std::uint8_t>(count);
}

}  // namespace orbiconf::printers
