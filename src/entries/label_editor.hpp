#pragma once

#include "entries/entry_table.hpp"
#include "shell/context.hpp"

namespace orbiconf::entries {

// The L run: name dialogue, open or create, load, the label list, save and printout.
void label_editor(shell::Context& context, EntryTable& table);

}  // namespace orbiconf::entries
