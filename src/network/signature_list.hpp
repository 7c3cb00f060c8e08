#pragma once

#include "entries/entry_table.hpp"
#include "network/network_state.hpp"
#include "shell/context.hpp"

namespace orbiconf::network {

inline constexpr int kSignatureKeyQuit = 'Q';
inline constexpr int kSignatureKeyBack = '-';

// The signature pages: paging, add, remove and modify, until "Q" ('Q' returned) or "-" on
// the first page ('-' returned, the network configuration page already drawn again). The
// list never reaches past the 16 records, whatever signature_count holds.
int signature_list(shell::Context& context, NetworkState& state, entries::EntryTable& table);

// The list screen of the current page; the table's count follows signature_count.
void show_signature_page(console::Console& console, const NetworkState& state,
                         entries::EntryTable& table);

// Fills the file reference and the 32 signature bytes of the new entry n.
void signature_form(shell::Context& context, entries::EntryTable& table, int n);

// Replaces the file reference of one signature of the page shown; a refused reference is
// undone from the spare slot.
void modify_signature_file(shell::Context& context, entries::EntryTable& table);

}  // namespace orbiconf::network
