#include "services/printout_delivery.hpp"

#include <string>

#include "console/prompts.hpp"

namespace orbiconf::services {

void deliver_printout(console::Console& console, const console::Printout& printout) {
    // What the screen shows goes out first: a printer command may take a while.
    console.flush();
    platform::PrinterSink& printer = console.printer();
    printer.begin();
    for (const std::string& piece : printout.pieces()) printer.write(piece.data(), piece.size());
    if (printer.finish()) return;
    const std::string destination = printer.destination();
    console.set_cursor(14, 1);
    console.print_formatted("Impression impossible sur %s", destination.c_str());
    console::press_any_key(console);
}

}  // namespace orbiconf::services
