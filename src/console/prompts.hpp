#pragma once

#include "console/console.hpp"

namespace orbiconf::console {

// Waits for O or N (beeping at anything else), echoes it and returns true for O.
bool ask_yes_no(Console& console);

// "FRAPPEZ UN CARACTERE POUR CONTINUER" at (20, 1), then one key, extended keys whole.
void press_any_key(Console& console);

}  // namespace orbiconf::console
