#include "console/titles.hpp"
#include "shell/editor_runs.hpp"
#include "shell/file_choice.hpp"

namespace orbiconf::entries {

// The L run as far as the file choice: the label list comes with the program-menu editor.
void label_editor(shell::Session& session) {
    console::title_menu_file(session.console, session.current_file.name.data());
    shell::choose_menu_file(session);
}

}  // namespace orbiconf::entries
