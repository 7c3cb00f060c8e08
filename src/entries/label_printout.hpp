#pragma once

#include "console/console.hpp"
#include "entries/label_table.hpp"

namespace orbiconf::entries {

// Prints the label list on the printer: a form feed, the header with the number of labels,
// then each label with its file reference and directory, every piece handed over as it is
// made. A printout that cannot be delivered is reported by the console.
void print_menu_file(console::Console& console, const LabelTable& table);

}  // namespace orbiconf::entries
