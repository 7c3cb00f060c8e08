#pragma once

#include "shell/context.hpp"

namespace orbiconf::shell {

// The name dialogue on row 13: leaves the typed text in the current file's name.
void enter_file_name(Context& context);

// Name dialogue for a program-menu file (.MO5 or .TO7). Sets status_flag (1: refused) and
// returns the position of the name's first dot (-1: none), whether it was refused or not.
int choose_menu_file(Context& context);

// Name dialogue for a network file (.DAT). Sets status_flag (1: refused).
void choose_network_file(Context& context);

// The message of a run whose file could not be loaded, then a key.
void report_missing_file(Context& context);

}  // namespace orbiconf::shell
