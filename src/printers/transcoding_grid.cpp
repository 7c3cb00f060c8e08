#include <algorithm>

#include "printers/transcoding_editor.hpp"

namespace orbiconf::printers {

void expand_table(shell::Session& session, int printer) {
    TranscodingGrid& grid = session.transcoding_grid;
    const auto& table = session.printer_config.tables[printer].bytes;
    for (TranscodingSlot& slot : grid.slots) slot.bytes.fill(0xFF);

    // Entries go into the slots one after another up to the end byte. A table that does not
    // fit the grid (a count above 22, more than 312 entries, no end byte) stops at the bound.
    std::size_t position = 0;
    for (TranscodingSlot& slot : grid.slots) {
        if (position + 2 > table.size() || table[position] == kTableEnd) break;
        std::size_t count = table[position + 1];
        if (position + 2 + count > table.size()) break;
        std::size_t cells = std::min<std::size_t>(count, kMaxOutputBytes);
        slot.code() = table[position];
        slot.count() = static_cast<std::uint8_t>(cells);
        for (std::size_t k = 0; k < cells; ++k) {
            slot.cell(static_cast<int>(k)) = table[position + 2 + k];
        }
        position += 2 + count;
    }
}

void compact_table(shell::Session& session, int printer) {
    TranscodingGrid& grid = session.transcoding_grid;
    auto& table = session.printer_config.tables[printer].bytes;
    // 312 slots of at most 24 bytes and the end byte always fit the working table.
    std::size_t position = 0;
    for (TranscodingSlot& slot : grid.slots) {
        if (slot.code() == kTableEnd) break;
        int count = std::min<int>(slot.count(), kMaxOutputBytes);
        table[position++] = slot.code();
        table[position++] = static_cast<std::uint8_t>(count);
        for (int k = 0; k < count; ++k) table[position++] = slot.cell(k);
    }
    table[position] = kTableEnd;
}

void recount_slot(shell::Session& session, int slot) {
    TranscodingSlot& entry = session.transcoding_grid.slots[slot];
    int count = 0;
    while (count < kMaxOutputBytes && entry.cell(count) != 0xFF) ++count;
    entry.count() = static_cast<std::uint8_t>(count);
}

}  // namespace orbiconf::printers
