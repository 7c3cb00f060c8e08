#pragma once

#include "console/console.hpp"

namespace orbiconf::console {

// Each title clears the screen and writes its text in reverse video at its place, then the
// console's title note, if any, after one blank.
void title_main_menu(Console& console);
void title_menu_file(Console& console, const char* file_name);
void title_network_file(Console& console, const char* file_name);
void title_printer_file(Console& console);
void title_printer_modification(Console& console);
void title_table_creation(Console& console);
void title_table_modification(Console& console);
void title_signature_modification(Console& console);

// The console's title note after one blank, at the cursor (right after a title); nothing
// when there is none.
void title_note(Console& console);

// Clears rows 7 to 22 and leaves the cursor at (7, 1).
void clear_work_area(Console& console);

}  // namespace orbiconf::console
