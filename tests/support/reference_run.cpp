/*
 * Runs the main loop in a temporary directory seeded with the three reference files, feeds it the
 * given keys, and returns the terminal output with the files as read back afterwards.
 */
#include "support/reference_run.hpp"

#include "app/main_menu.hpp"
#include "support/harness.hpp"
#include "support/reference_screens.hpp"

namespace orbiconf::testing {

ReferenceRun run_on_reference_files(const std::string& keys) {
    ScopedTempDir dir;
    write_file("xmenu.mo5", reference_menu_file());
    write_file("oc3.dat", reference_network_file());
    write_file("printer.sys", reference_printer_file());
    Harness h;
    h.terminal.keys(keys);
    h.run([&] { app::run_main_loop(*h.session); });
    h.console.flush();
    // Built before the locals are destroyed, so dir still exists.
    return {h.terminal.output(), read_file("xmenu.mo5"), read_file("oc3.dat"),
            read_file("printer.sys")};
}

}  // namespace orbiconf::testing
