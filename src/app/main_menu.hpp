#pragma once

#include "app/session.hpp"
#include "app/start_point.hpp"

namespace orbiconf::app {

// Clears the screen and draws the main menu, the cursor left after "Votre choix ? ".
void show_main_menu(console::Console& console);
void show_main_menu(Session& session);

enum class MenuShown { no, yes };

// The main loop: menu, one key, the editor run it names; returns after Q. With
// MenuShown::yes the menu is already on the screen and the first key is read at once.
void run_main_loop(Session& session, MenuShown shown = MenuShown::no);

// The one editor run a file named on the command line asks for, as if it had been chosen
// from the menu and its name typed at the dialogue; then the screen is cleared, as after Q.
// False when nothing could be edited there, so that the program ends with status 1.
[[nodiscard]] bool run_file_editor(Session& session, const StartPoint& start);

}  // namespace orbiconf::app
