#pragma once

#include <functional>
#include <string_view>

#include "console/console.hpp"
#include "console/help.hpp"
#include "labels/label_table.hpp"
#include "lists/pager.hpp"

namespace orbiconf::labels {

// Reads an entry number on one typed line (the caller has drawn the prompt), removes that
// entry and brings back the previous page when the page shown has lost its last entry.
// A line that does not start with a number removes nothing, silently; a number that is not
// an entry's beeps; Esc removes nothing. help is the help of F1 on the number line.
void remove_by_number(console::Console& console, LabelTable& table, lists::Pager& pager,
                      const console::HelpText& help);

// The R command of the list: the prompt on row 23, then the removal by number.
void ask_and_remove_entry(console::Console& console, LabelTable& table, lists::Pager& pager,
                          std::string_view prompt, const console::HelpText& help);

// Appends an entry and runs the form on it (with its number), or beeps, says "Plus de
// place" at (20, 15) and waits for a key when the table is full. A form left by Esc
// (DialogueLeft) takes the entry back out, the table as it was: false then.
bool add_entry(console::Console& console, LabelTable& table, const std::function<void(int)>& form);

}  // namespace orbiconf::labels
