#pragma once

#include "console/console.hpp"
#include "console/printout.hpp"

namespace orbiconf::services {

// Hands a printout to the console's printer, piece by piece; when it could not be
// delivered, says so at (14, 1) and waits for a key.
void deliver_printout(console::Console& console, const console::Printout& printout);

}  // namespace orbiconf::services
