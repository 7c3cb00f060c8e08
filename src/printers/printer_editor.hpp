#pragma once

#include "console/printout.hpp"
#include "printers/printer_config.hpp"
#include "printers/printer_state.hpp"
#include "services/context.hpp"

namespace orbiconf::printers {

// The P run: load PRINTER.SYS, the printer list and the save step, then close. False when
// nothing could be edited (defective, held elsewhere).
bool printer_editor(services::Context& context, PrinterState& state);

// Where the save step leaves the P run: back at the list (the tables are too large for the
// file), or over (declined, written, or the write failed and said so).
enum class SaveStep { back_to_list, run_over };

// The save step: the validation question, the capacity check, the write and the printout.
[[nodiscard]] SaveStep save_printer_file(services::Context& context, PrinterState& state);

// The whole configuration as the printer gets it: for each printer a form feed, its record
// and its transcoding table, entry by entry; the working tables are those printed.
console::Printout printer_printout(const PrinterConfig& config);

// Hands the whole configuration to the printer.
void print_printer_file(services::Context& context, const PrinterState& state);

}  // namespace orbiconf::printers
