#pragma once

#include "shell/session.hpp"

namespace orbiconf {

// The three editor runs started from the main menu.
namespace entries {
void label_editor(shell::Session& session);
}
namespace network {
void network_editor(shell::Session& session);
}
namespace printers {
void printer_editor(shell::Session& session);
}

}  // namespace orbiconf
