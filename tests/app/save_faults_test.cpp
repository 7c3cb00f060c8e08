// The program-menu, OC3.DAT and PRINTER.SYS saves and the creation from a reference file
// under each failure of the disk or the system: the file byte for byte as before (no file at
// all, for a creation), no temporary left, the failure message on screen, the run going on.

#include "support/save_faults.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "labels/label_editor.hpp"
#include "labels/menu_file.hpp"
#include "network/network_editor.hpp"
#include "network/network_file.hpp"
#include "network/network_fixtures.hpp"
#include "printers/printer_editor.hpp"
#include "printers/printer_file.hpp"
#include "services/codec_file.hpp"
#include "services/current_file.hpp"
#include "services/file_choice.hpp"
#include "services/open_or_create.hpp"
#include "support/creation_recipes.hpp"
#include "support/faulty_file_ops.hpp"
#include "support/file_run.hpp"
#include "support/harness.hpp"
#include "support/menu_fixtures.hpp"
#include "support/printer_fixtures.hpp"

namespace orbiconf::testing {
namespace {

// Two programs. The menu flow expects this same image with the count lowered to 1, so the second
// record's bytes must still be in the saved file although the count no longer covers them.
MenuImage menu_sample() {
    MenuImage image;
    image.count(2)
        .slot(1, label_record("JEUX", 1, "JEUX    ", "MO5", ""))
        .slot(2, label_record("BASIC", 2, "BASIC   ", "MO5", "PROGS"));
    return image;
}

PrinterImage printer_sample() {
    PrinterImage image;
    // The explicit lengths keep the closing NUL, which std::string built from a plain literal
    // would drop: 13 visible characters and the NUL give 14 for the first name. The table offsets
    // 88 to 91 each land on one of the four 0xFF bytes written from 88 on, so each printer has an
    // empty table.
    image.record(0, 88, 'P', 0, std::string(" Imprimante 1\0", 14))
        .record(1, 89, 'S', 2, std::string("*Atelier\0", 9))
        .record(2, 90, 'P', 1, std::string("-Traceur\0", 9))
        .record(3, 91, 'S', 3, std::string(" Salle 2\0", 9))
        .at(88, {0xFF, 0xFF, 0xFF, 0xFF});
    return image;
}

// One save flow under test: the file on disk, how it is loaded and changed, the save with
// its answers, and the line that shows the save went through.
struct SaveFlow {
    const char* file;
    const char* shown;  // the name the screens give it
    std::string before;
    std::string after;  // the file once the change is saved
    // False when the file does not open. The test then stops at once, since a failure could no
    // longer be put down to the save.
    std::function<bool(Harness&)> load;
    std::function<void(Harness&)> change;
    std::function<void(Harness&)> save;
    // O accepts the save, k is the key that a message waits for, and N, where there is one,
    // refuses the printout. The keys must be used up whether the save succeeds or fails.
    const char* keys;
    // For the menu and printer files the proof is the printout question on row 12, with the N
    // echoed after it. For the network file it is the message on row 10, the row where a failed
    // save also leaves its message.
    int saved_row;
    const char* saved_text;
};

// Each flow states its change twice, as bytes in `after` and as an edit of the loaded data in
// `change`, and the two must agree. For the printer file both set byte 5 to J: record 0 opens the
// file, so records[0].bytes[5] is also offset 5 of the image.
std::vector<SaveFlow> save_flows() {
    MenuImage menu_after = menu_sample();
    menu_after.count(1);
    NetworkImage network_after = typical_network();
    // The typical network declares three signatures. Lowering the count to 2 here matches the
    // change made through config.bytes[27], so an edit to one needs the same edit to the other.
    network_after.signature_count(2);
    PrinterImage printer_after = printer_sample();
    printer_after.at(5, {'J'});
    return {
        {"XMENU.MO5", "XMENU.MO5", menu_sample().bytes, menu_after.bytes,
         [](Harness& h) {
             // The menu and network loads take their path from the current file, so its name has
             // to be set before load_file. The printer load passes a fixed name instead.
             services::set_current_name(h.context().current_file, "XMENU.MO5");
             return services::load_file<labels::MenuCodec>(
                        h.context(), h.context().current_file.name.data(), h.session->labels) ==
                    services::OpenOutcome::opened;
         },
         [](Harness& h) { h.session->labels.count = 1; },
         [](Harness& h) { labels::save_menu_file(h.context(), h.session->labels); }, "OkN", 12,
         "Voulez-vous sortir sur imprimante le contenu de XMENU.MO5 (O/N) ?N"},
        {"OC3.DAT", "OC3.DAT", typical_network().bytes, network_after.bytes,
         [](Harness& h) {
             services::set_current_name(h.context().current_file, "OC3.DAT");
             return services::load_file<network::NetworkCodec>(
                        h.context(), h.context().current_file.name.data(), h.session->network) ==
                    services::OpenOutcome::opened;
         },
         [](Harness& h) { h.session->network.config.bytes[27] = 2; },
         [](Harness& h) { network::save_network_file(h.context(), h.session->network); }, "Ok", 10,
         "OC3.DAT mis à jour"},
        {"printer.sys", "PRINTER.SYS", printer_sample().bytes, printer_after.bytes,
         [](Harness& h) {
             if (services::load_file<printers::PrinterCodec>(
                     h.context(), printers::kPrinterFileName, h.printers().config) !=
                 services::OpenOutcome::opened) {
                 return false;
             }
             printers::unpack_tables(h.printers().config);
             return true;
         },
         [](Harness& h) { h.printers().config.records[0].bytes[5] = 'J'; },
         [](Harness& h) { (void)printers::save_printer_file(h.context(), h.printers()); }, "OkN",
         12, "Voulez-vous sortir sur imprimante Le contenu de PRINTER.SYS (O/N) ?N"},
    };
}

// Each save under each failure: the run goes on, no temporary is left, and the file holds
// the new bytes when the failure is worked around, else the old ones and the message says so.
TEST(SaveFaults, EachFailureKeepsTheFileWholeAndTheRunGoing) {
    for (const SaveFlow& flow : save_flows()) {
        for (const InjectedFailure& failure : injected_failures()) {
            SCOPED_TRACE(std::string(flow.file) + ": " + failure.name);
            // Declared before the fixture that receives its address, so that it is destroyed after
            // it.
            FaultyFileOps files;
            FileRun fixture(flow.file, flow.before, &files);
            Harness& h = fixture.h;
            ASSERT_TRUE(flow.load(h));
            flow.change(h);
            // Armed after the load and the change, so that reading the file cannot use up the
            // failure meant for the save.
            failure.arm(files);
            h.terminal.keys(flow.keys);
            // The run gives true when the called code has returned, and false when it still waits
            // for a key after the last one. A failed save must therefore come back to its caller.
            EXPECT_TRUE(h.run([&] { flow.save(h); }));
            EXPECT_TRUE(h.terminal.script_done());
            services::close_current_file(h.context());
            auto screen = h.screen();
            // Taken from the screen alone and compared below with the bytes on disk, so a success
            // message over an unchanged file is caught, as is a failure message over a changed
            // one.
            const bool saved = screen->trimmed_row(flow.saved_row) == flow.saved_text;
            const std::string file = read_file(flow.file);
            const auto listing = directory_listing(".");
            // The exact list catches a leftover temporary, and also a save that changes the
            // spelling of the name: printer.sys stays in lower case although the screens show
            // PRINTER.SYS.
            EXPECT_EQ(listing, std::vector<std::string>{flow.file});
            // A call the save never makes cannot fail it: Windows gives a new file the
            // attributes a data file has, so its save makes no fchmod.
#ifdef _WIN32
            const bool completes = failure.save_completes || !files.fault_fired();
#else
            const bool completes = failure.save_completes;
#endif
            EXPECT_EQ(saved, completes) << screen->trimmed_row(10);
            // A file cut short or half updated equals neither image and fails in both cases.
            EXPECT_EQ(file, completes ? flow.after : flow.before);
            if (!saved) {
                EXPECT_EQ(screen->trimmed_row(10),
                          "mise à jour de " + std::string(flow.shown) + " impossible");
            }
            report_outcome(std::string(flow.shown) + " save", failure.name,
                           save_outcome_text(saved, file == flow.before || file == flow.after,
                                             file == flow.before, listing.size()));
        }
    }
}

// The reference file is the only one in the directory and the new name differs from it, so
// open_or_create has nothing to open under that name and goes on to the creation.
TEST(CreationFromReferenceFaults, EachFailureLeavesNoFileAndSaysSo) {
    struct Kind {
        const char* reference;
        std::string bytes;
        int kind;
        const char* name;
    };
    const Kind kinds[] = {
        {"oc3.dat", typical_network().bytes, 2, "NEW.DAT"},
        {"xmenu.mo5", menu_sample().bytes, 0, "NEW.MO5"},
    };
    for (const Kind& kind : kinds) {
        for (const InjectedFailure& failure : injected_failures()) {
            SCOPED_TRACE(std::string(kind.name) + ": " + failure.name);
            FaultyFileOps files;
            FileRun fixture(kind.reference, kind.bytes, &files);
            Harness& h = fixture.h;
            services::set_current_name(h.context().current_file, kind.name);
            failure.arm(files);
            h.terminal.keys("Ok");
            // Starts as a value that does not count as created, so a run that ends before the
            // assignment is not taken for a success.
            services::Opening opening = services::Opening::run_ends;
            EXPECT_TRUE(h.run([&] {
                opening = services::open_or_create(h.context(), creation_recipe(kind.kind));
            }));
            const bool created = opening == services::Opening::file_ready;
            // A creation that succeeds may return before k is read. One that fails must have read
            // both keys, the second after its message.
            EXPECT_TRUE(h.terminal.script_done() || created);
            const std::string message = h.screen()->trimmed_row(18);
            const auto listing = directory_listing(".");
            EXPECT_EQ(created, failure.create_completes) << message;
            EXPECT_EQ(read_file(kind.reference), kind.bytes);
            if (created) {
                EXPECT_EQ(listing.size(), 2u);
                EXPECT_TRUE(file_exists(kind.name));
            } else {
                EXPECT_EQ(listing, std::vector<std::string>{kind.reference});
                // Either message will do, since the failure may strike when the file is created or
                // when it is written; both must give the new file's name.
                const bool says_so =
                    message.find("Erreur en écriture fichier " + std::string(kind.name)) !=
                        std::string::npos ||
                    message.find("Impossible de créer le fichier:  " + std::string(kind.name)) !=
                        std::string::npos;
                EXPECT_TRUE(says_so) << message;
            }
            report_outcome(std::string("creation of ") + kind.name + " from " + kind.reference,
                           failure.name,
                           std::string(created ? "created, whole" : "failure message, no file") +
                               (listing.size() <= 2 ? ", no temporary" : ", TEMPORARY LEFT"));
        }
    }
}

}  // namespace
}  // namespace orbiconf::testing
