#pragma once

#include "printers/printer_state.hpp"
#include "services/context.hpp"

namespace orbiconf::printers {

// The whole transcoding editor for one printer: the rebuilt table ends in its working table.
void edit_transcoding_table(services::Context& context, PrinterState& state, int printer);
// The same screens for a file only looked at: the pages of the printer's table, nothing
// changeable (M and R beep), its working table left as it was.
void look_at_transcoding_table(services::Context& context, PrinterState& state, int printer);
// Draws a slot at the cursor.
void show_slot(services::Context& context, PrinterState& state, int slot);

}  // namespace orbiconf::printers
