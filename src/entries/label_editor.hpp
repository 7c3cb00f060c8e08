#pragma once

#include "entries/label_table.hpp"
#include "shell/context.hpp"

namespace orbiconf::entries {

// The L run: name dialogue, open or create, load, the label list, save and printout.
void label_editor(shell::Context& context, LabelTable& table);

// Asks whether to write the labels; on O writes them and, once written, offers the
// printout. A failed or declined write says so and offers nothing.
void save_menu_file(shell::Context& context, const LabelTable& table);

}  // namespace orbiconf::entries
