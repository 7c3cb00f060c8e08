#pragma once

#include "lists/pager.hpp"
#include "network/network_state.hpp"
#include "network/signature_list.hpp"
#include "services/context.hpp"

namespace orbiconf::network {

// The S run: name dialogue, open or create, load, the disk, network and signature pages,
// then the save.
void network_editor(services::Context& context, NetworkState& state);

// The S run on the current file's name as if it had just been typed at the dialogue and
// accepted: the title shows it, then open or create, and so on. False when nothing could be
// edited (not created, read-only, defective, held elsewhere).
bool network_editor_for_name(services::Context& context, NetworkState& state);

// The S run's save step: the validation question, then on O the write and its message.
void save_network_file(services::Context& context, NetworkState& state);

// The pages of a loaded file: the disk definitions once, then the network configuration
// page and the signature pages until "Q". The current field is kept across the signature
// pages.
void network_pages(services::Context& context, NetworkState& state);

// Where the pages were left by Q, so that they are taken up again there (after Esc at the
// validation question).
struct NetworkPosition {
    bool past_disk_page = false;
    bool in_signature_list = false;
    int field = 0;
    lists::Pager signatures{kSignaturesPerPage};
};

// The same from the position given, which they keep up to date. A file opened only to be
// looked at changes nowhere: its fields and drive types beep.
void network_pages(services::Context& context, NetworkState& state, NetworkPosition& position);

}  // namespace orbiconf::network
