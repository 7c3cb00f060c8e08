#pragma once

#include "printers/printer_state.hpp"
#include "services/context.hpp"

namespace orbiconf::printers {

// A printer's three-line block, its first line at row.
void show_printer_block(services::Context& context, PrinterState& state, int printer, int row,
                        bool ibm);

}  // namespace orbiconf::printers
