#pragma once

#include "shell/session.hpp"

namespace orbiconf::printers {

// The save step: leaves status_flag 0 to go back to the list (tables too large), 1 to end.
void save_printer_file(shell::Session& session);

// Sends the whole configuration to the printer.
void print_printer_file(shell::Session& session);

}  // namespace orbiconf::printers
