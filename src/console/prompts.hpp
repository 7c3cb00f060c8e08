#pragma once

#include "console/console.hpp"
#include "console/help.hpp"

namespace orbiconf::console {

// Waits for O or N (beeping at anything else), echoes it and returns true for O. help is the
// question's own help on F1: what O and what N lead to.
bool ask_yes_no(Console& console, const HelpText& help);

// "FRAPPEZ UN CARACTERE POUR CONTINUER" at (20, 1), then one key, extended keys whole.
void press_any_key(Console& console);

// press_any_key with help as the help of F1.
void press_any_key(Console& console, const HelpText& help);

}  // namespace orbiconf::console
