/*
 * Runs the editing of a network file: a NetworkEditor joins the codec, the creation recipe and the
 * pages, and services::run_editor drives it. Its edit() enters network_pages, which goes from the
 * disk page to the network page and, on "+", to the signature list. A NetworkPosition records each
 * step, so that a second edit() on the same editor resumes where "Q" left the first.
 */
#include "network/network_editor.hpp"

#include <optional>
#include <string>

#include "console/key.hpp"
#include "console/titles.hpp"
#include "network/disk_definitions.hpp"
#include "network/network_file.hpp"
#include "network/network_page.hpp"
#include "network/signature_list.hpp"
#include "services/editor_run.hpp"
#include "services/file_choice.hpp"

namespace orbiconf::network {
namespace {

void show_title(services::Context& context) {
    console::title_network_file(context.console, context.current_file.name.data());
}

}  // namespace

void network_pages(services::Context& context, NetworkState& state) {
    NetworkPosition position;
    network_pages(context, state, position);
}

void network_pages(services::Context& context, NetworkState& state, NetworkPosition& position) {
    console::Console& console = context.console;
    const bool looking_only = context.current_file.read_only;
    // Marked only once the page is done, so a resumed run does not show it again.
    if (!position.past_disk_page) {
        edit_disk_definitions(console, state, looking_only);
        position.past_disk_page = true;
    }
    // Still set when the list was left by its quit key: the run then resumes in the list, at the
    // same page of signatures.
    if (position.in_signature_list) {
        if (signature_list(context, state, position.signatures) == kSignatureKeyQuit) return;
        position.in_signature_list = false;
    } else {
        show_title(context);
        show_network_page(console, state);
    }
    // A reference, so that each move is kept in position for the next call.
    int& field = position.field;
    for (;;) {
        int key = looking_only ? look_at_network_field(console, field)
                               : edit_network_field(console, state, field);
        if (key == '+') {
            // Each "+" opens the list at its first page. The flag is set before the call and stays
            // set on the quit key.
            position.signatures = lists::Pager{kSignaturesPerPage};
            position.in_signature_list = true;
            key = signature_list(context, state, position.signatures);
            if (key != kSignatureKeyQuit) position.in_signature_list = false;
        }
        // key may now be the one the signature list returned; it is treated like a key of the
        // page. The field stops at both ends instead of wrapping.
        if (key == console::key_up && field > 0) --field;
        if (key == console::key_down && field < kNetworkFields - 1) ++field;
        if (key == 'Q') return;
    }
}

namespace {

// The S run's parts: the current file's name, the reference's recipe and the pages; the
// network file has no printout.
class NetworkEditor : public services::CodecParts<NetworkCodec> {
public:
    NetworkEditor(services::Context& context, NetworkState& state)
        : CodecParts(state), context_(context), recipe_(network_creation_recipe()) {}

    std::string file_name() const { return context_.current_file.name.data(); }
    std::string shown_name() const { return file_name(); }
    // The namespace is needed: inside the class, the plain name finds this method, which takes no
    // argument.
    void show_title() { network::show_title(context_); }
    // Points into the editor, so it must not be used after the editor is gone.
    const services::CreationRecipe* creation_recipe() const { return &recipe_; }
    void edit() {
        context_.target_machine = std::nullopt;
        network_pages(context_, model_, position_);
    }

private:
    services::Context& context_;
    services::CreationRecipe recipe_;
    NetworkPosition position_;  // kept, so that Esc at the question comes back there
};

}  // namespace

void network_editor(services::Context& context, NetworkState& state) {
    show_title(context);
    // The editor is built only once a file has been chosen.
    if (!services::choose_network_file(context)) return;
    NetworkEditor editor(context, state);
    (void)services::run_editor(context, editor);
}

bool network_editor_for_name(services::Context& context, NetworkState& state) {
    show_title(context);
    NetworkEditor editor(context, state);
    return services::run_editor(context, editor);
}

void save_network_file(services::Context& context, NetworkState& state) {
    NetworkEditor editor(context, state);
    (void)services::save_step(context, editor);
}

}  // namespace orbiconf::network
