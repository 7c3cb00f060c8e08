#pragma once

#include "lists/pager.hpp"
#include "network/network_state.hpp"
#include "services/context.hpp"

namespace orbiconf::network {

inline constexpr int kSignatureKeyQuit = 'Q';
inline constexpr int kSignatureKeyBack = '-';
inline constexpr int kSignaturesPerPage = 3;

// The signature pages: paging, add, remove and modify, until "Q" ('Q' returned) or "-" on
// the first page ('-' returned, the network configuration page already drawn again). The
// list never reaches past the 16 records, whatever signature_count holds.
int signature_list(services::Context& context, NetworkState& state);

// The same from the page the pager shows, which it keeps when Q leaves the list.
int signature_list(services::Context& context, NetworkState& state, lists::Pager& pager);

// The list screen of the pager's page; a file only looked at offers only Q and paging.
void show_signature_page(console::Console& console, const NetworkState& state,
                         const lists::Pager& pager, bool looking_only = false);

}  // namespace orbiconf::network
