#pragma once

#include "app/session.hpp"

namespace orbiconf::app {

// Clears the screen and draws the main menu, the cursor left after "Votre choix ? ".
void show_main_menu(Session& session);

// The main loop: menu, one key, the editor run it names; returns after Q.
void run_main_loop(Session& session);

}  // namespace orbiconf::app
