#pragma once

#include "labels/label_table.hpp"
#include "lists/pager.hpp"
#include "services/context.hpp"

namespace orbiconf::labels {

// The list of labels, four to a page, until the user presses Q: + and - page, A adds a
// label through the form, R removes one by its number; other keys beep.
void label_list(services::Context& context, LabelTable& table);

// The same from the page the pager shows, which it keeps when Q leaves the list.
void label_list(services::Context& context, LabelTable& table, lists::Pager& pager);

// Draws the whole list screen for the pager's current page.
void show_label_page(services::Context& context, const LabelTable& table,
                     const lists::Pager& pager);

// The form of new entry n: label, directory and file reference, each asked again until it
// is accepted.
void label_form(services::Context& context, LabelTable& table, int n);

}  // namespace orbiconf::labels
