#pragma once

#include "shell/session.hpp"

namespace orbiconf::printers {

// The list of the four printers and its commands; returns on Q.
void printer_list_loop(shell::Session& session);
void permute_printers(shell::Session& session);
void modify_printer(shell::Session& session);
void edit_printer_fields(shell::Session& session, int printer);
// Reads '0'..'3' in a three-column field, the cursor on its middle column.
int read_printer_digit(shell::Session& session);
void edit_name(shell::Session& session, int printer);
void edit_type(shell::Session& session, int printer);
void edit_ibm(shell::Session& session, int printer);
void edit_physical_number(shell::Session& session, int printer);

}  // namespace orbiconf::printers
