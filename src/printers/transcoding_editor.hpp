#pragma once

#include "printers/printer_state.hpp"
#include "shell/context.hpp"

namespace orbiconf::printers {

// The whole transcoding editor for one printer: the rebuilt table ends in its working table.
void edit_transcoding_table(shell::Context& context, PrinterState& state, int printer);
void transcoding_page_loop(shell::Context& context, PrinterState& state, int printer);
void modify_page(shell::Context& context, PrinterState& state, int page);
// Draws a slot at the cursor.
void show_slot(shell::Context& context, PrinterState& state, int slot);

}  // namespace orbiconf::printers
