#pragma once

#include "console/printout.hpp"
#include "printers/printer_config.hpp"
#include "printers/printer_state.hpp"
#include "services/context.hpp"
#include "services/editor_run.hpp"

namespace orbiconf::printers {

// The P run: load PRINTER.SYS, the printer list and the save step, then close. False when
// nothing could be edited (read-only and only looked at, defective, held elsewhere).
bool printer_editor(services::Context& context, PrinterState& state);

// The P run's save step: the validation question, the capacity check (back to the list
// when the tables are too large for the file), the write and the printout.
[[nodiscard]] services::SaveStep save_printer_file(services::Context& context, PrinterState& state);

// The whole configuration as the printer gets it: for each printer a form feed, its record
// and its transcoding table, entry by entry; the working tables are those printed.
console::Printout printer_printout(const PrinterConfig& config);

// Hands the whole configuration to the printer.
void print_printer_file(services::Context& context, const PrinterState& state);

}  // namespace orbiconf::printers
