#pragma once

#include <functional>
#include <string_view>

#include "console/console.hpp"
#include "labels/label_table.hpp"
#include "lists/pager.hpp"

namespace orbiconf::labels {

// Reads an entry number on one typed line (the caller has drawn the prompt), removes that
// entry and brings back the previous page when the page shown has lost its last entry.
// A line that does not start with a number removes nothing, silently; a number that is not
// an entry's beeps.
void remove_by_number(console::Console& console, LabelTable& table, lists::Pager& pager);

// The R command of the list: the prompt on row 23, then the removal by number.
void ask_and_remove_entry(console::Console& console, LabelTable& table, lists::Pager& pager,
                          std::string_view prompt);

// Appends an entry and runs the form on it (with its number), or beeps, says "Plus de
// place" at (20, 15) and waits for a key when the table is full.
void add_entry(console::Console& console, LabelTable& table, const std::function<void(int)>& form);

}  // namespace orbiconf::labels
