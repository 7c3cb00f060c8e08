#pragma once

#include "labels/label_table.hpp"
#include "services/context.hpp"
#include "services/machine.hpp"

namespace orbiconf::labels {

// The L run: name dialogue, open or create, load, the label list, save and printout.
void label_editor(services::Context& context, LabelTable& table);

// The L run on the current file's name as if it had just been typed at the dialogue and
// accepted as a file of that family: the title shows it, then open or create, and so on.
// False when nothing could be edited (not created, read-only, defective, held elsewhere).
[[nodiscard]] bool label_editor_for_name(services::Context& context, LabelTable& table,
                                         services::Machine machine);

// The L run's save step: asks whether to write the labels; on O writes them and, once
// written, offers the printout. A failed or declined write says so and offers nothing.
void save_menu_file(services::Context& context, LabelTable& table);

}  // namespace orbiconf::labels
