#pragma once

#include "console/console.hpp"

namespace orbiconf::console {

// Each title clears the screen and writes its text in reverse video at its place.
void title_main_menu(Console& console);
void title_menu_file(Console& console, const char* file_name);
void title_network_file(Console& console, const char* file_name);
void title_printer_file(Console& console);
void title_printer_modification(Console& console);
void title_table_creation(Console& console);
void title_table_modification(Console& console);
void title_signature_modification(Console& console);

// Clears rows 7 to 22 and leaves the cursor at (7, 1).
void clear_work_area(Console& console);

}  // namespace orbiconf::console
