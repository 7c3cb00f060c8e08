// The PRINTER.SYS save under each failure of the disk or the system: the file byte for
// byte as before (or the new bytes, where the failure is worked around), no temporary left,
// the failure message on screen, and the run going on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printers/printer_editor.hpp"
#include "printers/printer_file.hpp"
#include "shell/current_file.hpp"
#include "support/faulty_file_ops.hpp"
#include "support/harness.hpp"
#include "support/printer_fixtures.hpp"
#include "support/save_faults.hpp"

namespace orbiconf::testing {
namespace {

// Shown after "PRINTER.SYS mis à jour" and its key, once the save went through.
const char kPrintQuestion[] =
    "Voulez-vous sortir sur imprimante Le contenu de PRINTER.SYS (O/N) ?N";
const char kWriteFailed[] = "mise à jour de PRINTER.SYS impossible";

PrinterImage sample() {
    PrinterImage image;
    image.record(0, 88, 'P', 0, std::string(" Imprimante 1\0", 14))
        .record(1, 89, 'S', 2, std::string("*Atelier\0", 9))
        .record(2, 90, 'P', 1, std::string("-Traceur\0", 9))
        .record(3, 91, 'S', 3, std::string(" Salle 2\0", 9))
        .at(88, {0xFF, 0xFF, 0xFF, 0xFF});
    return image;
}

struct SaveRun {
    bool returned = false;
    std::string message;  // row 10 after the save
    bool saved = false;   // the printout question came
    std::string file;
    std::vector<std::string> listing;
};

// Loads printer.sys, renames printer 0 and answers O to the save, N to the printout.
SaveRun save_with(const InjectedFailure& failure) {
    ScopedTempDir dir;
    write_file("printer.sys", sample().bytes);
    FaultyFileOps files;
    Harness h(&files);
    SaveRun run;
    if (printers::load_printer_file(h.shell(), h.printers()) != shell::LoadOutcome::loaded) {
        ADD_FAILURE() << "sample did not load";
        return run;
    }
    printers::unpack_tables(h.printers().config);
    h.printers().config.records[0].bytes[5] = 'J';
    failure.arm(files);
    h.terminal.keys("OkN");
    run.returned = h.run([&] { (void)printers::save_printer_file(h.shell(), h.printers()); });
    EXPECT_TRUE(h.terminal.script_done());
    auto screen = h.screen();
    run.message = screen->trimmed_row(10);
    run.saved = screen->trimmed_row(12) == kPrintQuestion;
    shell::close_current_file(h.shell());
    run.file = read_file("printer.sys");
    run.listing = directory_listing(".");
    return run;
}

TEST(PrinterSaveFaults, EachFailureKeepsTheFileWholeAndTheRunGoing) {
    PrinterImage changed = sample();
    changed.at(5, {'J'});
    for (const InjectedFailure& failure : injected_failures()) {
        SCOPED_TRACE(failure.name);
        const SaveRun run = save_with(failure);
        EXPECT_TRUE(run.returned);
        EXPECT_EQ(run.listing, std::vector<std::string>{"printer.sys"});
        if (failure.save_completes) {
            EXPECT_TRUE(run.saved) << run.message;
            EXPECT_EQ(run.file, changed.bytes);
        } else {
            EXPECT_FALSE(run.saved);
            EXPECT_EQ(run.message, kWriteFailed);
            EXPECT_EQ(run.file, sample().bytes);
        }
        const bool whole = run.file == (failure.save_completes ? changed.bytes : sample().bytes);
        report_outcome(
            "PRINTER.SYS save", failure.name,
            save_outcome_text(run.saved, whole, run.file == sample().bytes, run.listing.size()));
    }
}

}  // namespace
}  // namespace orbiconf::testing
