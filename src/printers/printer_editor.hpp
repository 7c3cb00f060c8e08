#pragma once

#include "printers/printer_state.hpp"
#include "shell/context.hpp"

namespace orbiconf::printers {

// The P run: load PRINTER.SYS, the printer list and the save step, then close.
void printer_editor(shell::Context& context, PrinterState& state);

// The save step: leaves status_flag 0 to go back to the list (tables too large), 1 to end.
void save_printer_file(shell::Context& context, PrinterState& state);

// Sends the whole configuration to the printer.
void print_printer_file(shell::Context& context, const PrinterState& state);

}  // namespace orbiconf::printers
