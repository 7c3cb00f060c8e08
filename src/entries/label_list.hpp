#pragma once

#include "entries/entry_table.hpp"
#include "shell/context.hpp"

namespace orbiconf::entries {

// The list of labels, four to a page, until the user presses Q: + and - page, A adds a
// label through the form, R removes one by its number; other keys beep.
void label_list(shell::Context& context, EntryTable& table);

// Draws the whole list screen for the table's current page.
void show_label_page(shell::Context& context, const EntryTable& table);

// The form of new entry n: label, directory and file reference, each asked again until it
// is accepted.
void label_form(shell::Context& context, EntryTable& table, int n);

}  // namespace orbiconf::entries
