#include "console/titles.hpp"
#include "shell/editor_runs.hpp"
#include "shell/file_choice.hpp"

namespace orbiconf::network {

// The S run as far as the file choice: the network pages come with the OC3.DAT editor.
void network_editor(shell::Session& session) {
    console::title_network_file(session.console, session.current_file.name.data());
    shell::choose_network_file(session);
}

}  // namespace orbiconf::network
