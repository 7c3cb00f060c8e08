#pragma once

#include "printers/printer_state.hpp"
#include "services/context.hpp"

namespace orbiconf::printers {

// The list of the four printers and its commands; returns on Q.
void printer_list_loop(services::Context& context, PrinterState& state);
// M: the printer chosen, its fields edited, then, once validated, kept and its table edited.
void modify_printer(services::Context& context, PrinterState& state);
void edit_printer_fields(services::Context& context, PrinterState& state, int printer);
// Reads '0'..'3' in a three-column field, the cursor on its middle column.
int read_printer_digit(services::Context& context);
void edit_name(services::Context& context, PrinterState& state, int printer);
void edit_type(services::Context& context, PrinterState& state, int printer);
void edit_physical_number(services::Context& context, PrinterState& state, int printer);

}  // namespace orbiconf::printers
