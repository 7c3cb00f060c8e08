// The program-menu save, the OC3.DAT save and the creation from a reference file under
// each failure of the disk or the system: the file byte for byte as before (no file at all,
// for a creation), no temporary left, the failure message on screen, the run going on.

#include "support/save_faults.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entries/label_editor.hpp"
#include "entries/menu_file.hpp"
#include "network/network_file.hpp"
#include "network/network_fixtures.hpp"
#include "shell/current_file.hpp"
#include "shell/file_choice.hpp"
#include "shell/open_or_create.hpp"
#include "support/creation_recipes.hpp"
#include "support/entry_shapes.hpp"
#include "support/faulty_file_ops.hpp"
#include "support/harness.hpp"
#include "support/menu_fixtures.hpp"

namespace orbiconf::testing {
namespace {

MenuImage menu_sample() {
    MenuImage image;
    image.count(2)
        .slot(1, label_record("JEUX", 1, "JEUX    ", "MO5", ""))
        .slot(2, label_record("BASIC", 2, "BASIC   ", "MO5", "PROGS"));
    return image;
}

TEST(MenuSaveFaults, EachFailureKeepsTheFileWholeAndTheRunGoing) {
    const MenuImage before = menu_sample();
    MenuImage after = before;
    after.count(1);
    for (const InjectedFailure& failure : injected_failures()) {
        SCOPED_TRACE(failure.name);
        ScopedTempDir dir;
        write_file("XMENU.MO5", before.bytes);
        FaultyFileOps files;
        Harness h(&files);
        shape_as_labels(h.session->entry_table);
        shell::set_current_name(h.shell().current_file, "XMENU.MO5");
        ASSERT_EQ(entries::load_menu_file(h.shell(), h.session->entry_table),
                  shell::LoadOutcome::loaded);
        h.session->entry_table.count = 1;
        failure.arm(files);
        h.terminal.keys("OkN");
        EXPECT_TRUE(h.run([&] { entries::save_menu_file(h.shell(), h.session->entry_table); }));
        EXPECT_TRUE(h.terminal.script_done());
        shell::close_current_file(h.shell());
        auto screen = h.screen();
        const bool saved =
            screen->trimmed_row(12).rfind("Voulez-vous sortir sur imprimante", 0) == 0;
        const std::string file = read_file("XMENU.MO5");
        const auto listing = directory_listing(".");
        EXPECT_EQ(listing, std::vector<std::string>{"XMENU.MO5"});
        EXPECT_EQ(saved, failure.save_completes);
        EXPECT_EQ(file, failure.save_completes ? after.bytes : before.bytes);
        if (!saved) {
            EXPECT_EQ(screen->trimmed_row(10), "mise à jour de XMENU.MO5 impossible");
        }
        report_outcome("XMENU.MO5 save", failure.name,
                       save_outcome_text(saved, file == before.bytes || file == after.bytes,
                                         file == before.bytes, listing.size()));
    }
}

TEST(NetworkSaveFaults, EachFailureKeepsTheFileWholeAndTheRunGoing) {
    const NetworkImage before = typical_network();
    NetworkImage after = before;
    after.signature_count(2);
    for (const InjectedFailure& failure : injected_failures()) {
        SCOPED_TRACE(failure.name);
        ScopedTempDir dir;
        write_file("OC3.DAT", before.bytes);
        FaultyFileOps files;
        Harness h(&files);
        shell::set_current_name(h.shell().current_file, "OC3.DAT");
        ASSERT_EQ(network::load_network_file(h.shell(), h.session->network, h.session->entry_table),
                  shell::LoadOutcome::loaded);
        h.session->network.config.bytes[27] = 2;
        failure.arm(files);
        h.terminal.keys("Ok");
        EXPECT_TRUE(h.run([&] {
            network::save_network_file(h.shell(), h.session->network, h.session->entry_table);
        }));
        EXPECT_TRUE(h.terminal.script_done());
        shell::close_current_file(h.shell());
        const std::string message = h.screen()->trimmed_row(10);
        const bool saved = message == "OC3.DAT mis à jour";
        const std::string file = read_file("OC3.DAT");
        const auto listing = directory_listing(".");
        EXPECT_EQ(listing, std::vector<std::string>{"OC3.DAT"});
        EXPECT_EQ(saved, failure.save_completes) << message;
        EXPECT_EQ(file, failure.save_completes ? after.bytes : before.bytes);
        if (!saved) {
            EXPECT_EQ(message, "mise à jour de OC3.DAT impossible");
        }
        report_outcome("OC3.DAT save", failure.name,
                       save_outcome_text(saved, file == before.bytes || file == after.bytes,
                                         file == before.bytes, listing.size()));
    }
}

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
            ScopedTempDir dir;
            write_file(kind.reference, kind.bytes);
            FaultyFileOps files;
            Harness h(&files);
            shell::set_current_name(h.shell().current_file, kind.name);
            failure.arm(files);
            h.terminal.keys("Ok");
            shell::Opening opening = shell::Opening::run_ends;
            EXPECT_TRUE(h.run(
                [&] { opening = shell::open_or_create(h.shell(), creation_recipe(kind.kind)); }));
            const bool created = opening == shell::Opening::file_ready;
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
