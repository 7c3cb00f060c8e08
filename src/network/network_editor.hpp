#pragma once

#include "network/network_state.hpp"
#include "services/context.hpp"

namespace orbiconf::network {

// The S run: name dialogue, open or create, load, the disk, network and signature pages,
// then the save.
void network_editor(services::Context& context, NetworkState& state);

// The S run on the current file's name as if it had just been typed at the dialogue and
// accepted: the title shows it, then open or create, and so on. False when nothing could be
// edited (not created, read-only, defective, held elsewhere).
bool network_editor_for_name(services::Context& context, NetworkState& state);

// The pages of a loaded file: the disk definitions once, then the network configuration
// page and the signature pages until "Q". The current field is kept across the signature
// pages.
void network_pages(services::Context& context, NetworkState& state);

}  // namespace orbiconf::network
