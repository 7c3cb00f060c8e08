#include "entries/label_editor.hpp"

#include "console/titles.hpp"
#include "shell/file_choice.hpp"

namespace orbiconf::entries {

// The L run as far as the file choice: the label list comes with the program-menu editor.
void label_editor(shell::Context& context, EntryTable& table) {
    (void)table;
    console::title_menu_file(context.console, context.current_file.name.data());
    (void)shell::choose_menu_file(context);
}

}  // namespace orbiconf::entries
