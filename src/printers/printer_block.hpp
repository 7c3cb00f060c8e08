#pragma once

#include "shell/session.hpp"

namespace orbiconf::printers {

// A printer's three-line block, its first line at row.
void show_printer_block(shell::Session& session, int printer, int row, bool ibm);

}  // namespace orbiconf::printers
