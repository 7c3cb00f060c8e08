#include "network/network_editor.hpp"

#include "console/titles.hpp"
#include "shell/file_choice.hpp"

namespace orbiconf::network {

// The S run as far as the file choice: the network pages come with the OC3.DAT editor.
void network_editor(shell::Context& context, NetworkState& state, entries::EntryTable& table) {
    (void)state;
    (void)table;
    console::title_network_file(context.console, context.current_file.name.data());
    shell::choose_network_file(context);
}

}  // namespace orbiconf::network
