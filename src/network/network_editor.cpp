#include "network/network_editor.hpp"

#include "console/key.hpp"
#include "console/titles.hpp"
#include "lists/file_reference.hpp"
#include "network/disk_definitions.hpp"
#include "network/network_file.hpp"
#include "network/network_page.hpp"
#include "network/signature_list.hpp"
#include "services/current_file.hpp"
#include "services/file_choice.hpp"
#include "services/file_messages.hpp"
#include "services/open_or_create.hpp"

namespace orbiconf::network {
namespace {

void show_title(services::Context& context) {
    console::title_network_file(context.console, context.current_file.name.data());
}

}  // namespace

void network_pages(services::Context& context, NetworkState& state) {
    console::Console& console = context.console;
    edit_disk_definitions(console, state);
    show_title(context);
    show_network_page(console, state);
    int field = 0;
    for (;;) {
        int key = edit_network_field(console, state, field);
        if (key == '+') key = signature_list(context, state);
        if (key == console::key_up && field > 0) --field;
        if (key == console::key_down && field < kNetworkFields - 1) ++field;
        if (key == 'Q') return;
    }
}

namespace {

// False when the file could not be edited: its pages were never reached.
bool edit_network_file(services::Context& context, NetworkState& state) {
    if (services::open_or_create(context, network_creation_recipe()) !=
        services::Opening::file_ready) {
        return false;
    }
    services::CloseCurrentFileAtEnd close_at_end(context);
    const services::LoadOutcome loaded = load_network_file(context, state);
    if (loaded != services::LoadOutcome::loaded) {
        show_title(context);
        services::report_failed_load(context, loaded, context.current_file.name.data());
        return false;
    }
    context.target_machine = lists::kMachineEither;
    network_pages(context, state);
    save_network_file(context, state);
    return true;
}

}  // namespace

void network_editor(services::Context& context, NetworkState& state) {
    show_title(context);
    if (!services::choose_network_file(context)) return;
    (void)edit_network_file(context, state);
}

bool network_editor_for_name(services::Context& context, NetworkState& state) {
    show_title(context);
    return edit_network_file(context, state);
}

}  // namespace orbiconf::network
