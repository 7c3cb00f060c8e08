#include "shell/editor_runs.hpp"

namespace orbiconf::printers {

void printer_editor(shell::Session&) {}

}  // namespace orbiconf::printers
