#pragma once

#include "entries/entry_table.hpp"
#include "network/network_state.hpp"
#include "printers/printer_state.hpp"
#include "shell/context.hpp"

namespace orbiconf::app {

// Everything the program keeps for its whole life, created once in main: the shell's
// context and each editor's own state. The entry table is shared on purpose by the label
// and signature lists, which never run at once. Each test starts from a fresh one.
struct Session {
    Session(console::Console& console, files::FileOps& files) : shell(console, files) {}

    shell::Context shell;
    printers::PrinterState printers;
    entries::EntryTable entry_table;
    network::NetworkState network;
};

// What the main menu sets before an L or an S run: the entry table's shape for labels
// (20 entries, 4 a page) or signatures (16, 3 a page), and the name the run offers.
void prepare_label_run(Session& session, const char* name);
void prepare_network_run(Session& session, const char* name);

}  // namespace orbiconf::app
