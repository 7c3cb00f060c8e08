#pragma once

#include "console/console.hpp"
#include "console/printout.hpp"
#include "labels/label_table.hpp"

namespace orbiconf::labels {

// The label list as the printer gets it: a form feed, the header with the number of
// labels, then each label with its file reference and directory.
console::Printout menu_printout(const LabelTable& table);

// Hands the label list to the printer; a printout that cannot be delivered is reported on
// the screen.
void print_menu_file(console::Console& console, const LabelTable& table);

}  // namespace orbiconf::labels
