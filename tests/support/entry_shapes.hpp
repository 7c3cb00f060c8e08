// The entry table shaped as the main menu shapes it before an L or an S run.
#pragma once

#include "entries/entry_table.hpp"

namespace orbiconf::testing {

// Program-menu labels: 108-byte records, 20 slots, 4 a page.
inline void shape_as_labels(entries::EntryTable& table) {
    table.record_size = 108;
    table.capacity = 20;
    table.per_page = 4;
}

// Network signatures: 108-byte records, 16 slots, 3 a page.
inline void shape_as_signatures(entries::EntryTable& table) {
    table.record_size = 108;
    table.capacity = 16;
    table.per_page = 3;
}

}  // namespace orbiconf::testing
