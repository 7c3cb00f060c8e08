#pragma once

#include "labels/label_table.hpp"
#include "network/network_state.hpp"
#include "printers/printer_state.hpp"
#include "services/context.hpp"

namespace orbiconf::app {

// Everything the program keeps for its whole life, created once in main: the editors'
// context and each editor's own state. Each test starts from a fresh one.
struct Session {
    Session(console::Console& console, files::FileOps& files) : context(console, files) {}

    services::Context context;
    printers::PrinterState printers;
    labels::LabelTable labels;
    network::NetworkState network;
};

// What the main menu sets before an L or an S run: the name the run offers.
void prepare_named_run(Session& session, const char* name);

}  // namespace orbiconf::app
