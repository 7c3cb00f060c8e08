#pragma once

#include "printers/printer_config.hpp"

namespace orbiconf::printers {

// Fills the grid from a working table, one entry a slot; every other byte becomes 0xFF.
void expand_table(const TranscodingTable& table, TranscodingGrid& grid);

// Rebuilds a working table from the grid's slots up to the first empty one.
void compact_table(const TranscodingGrid& grid, TranscodingTable& table);

// Sets a slot's count to the number of its leading cells that are not 0xFF.
void recount_slot(TranscodingSlot& slot);

}  // namespace orbiconf::printers
