// The L run of the real binary, end to end: the file on disk and the printout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty/program.hpp"
#include "support/harness.hpp"
#include "support/menu_fixtures.hpp"
#include "support/pty_session.hpp"

namespace orbiconf::testing {
namespace {

std::string label(int k) {
    const char* const labels[] = {"CALCUL", "LECTURE", "DICTEE", "CARTES", "CHANSONS", "DESSIN"};
    const std::string name = labels[k - 1];
    return label_record(name, k, name + std::string(8 - name.size(), ' '), "MO5", "ECOLE/" + name);
}

// Six labels in a 2700-byte menu file; slots 7 to 20 hold the program-like filler.
MenuImage initial_file() {
    MenuImage image(2700, 5);
    image.count(6);
    for (int k = 1; k <= 6; ++k) image.slot(k, label(k));
    return image;
}

const std::string kNewLabel = label_record("NOUVEAU JEU", 4, "JEU     ", "MO5", "JEUX/MO5");

// Entry 2 removed (slot 6 keeps a copy of entry 6 until the new label takes it), one added.
std::string expected_file() {
    MenuImage image = initial_file();
    image.count(6)
        .slot(2, label(3))
        .slot(3, label(4))
        .slot(4, label(5))
        .slot(5, label(6))
        .slot(6, kNewLabel);
    return image.bytes;
}

std::string printed_entry(int k, const std::string& text, const std::string& reference,
                          const std::string& directory) {
    return "\n\r\n\r[ " + std::to_string(k) + "]  Lib : " + text +
           "\n\n\r      Fich: " + reference + "\n\n\r      Rep : " + directory + "\n\n";
}

std::string expected_printout() {
    std::string bytes =
        "\f**************** [6] libell\x82(s) d\x82"
        "clar\x82(s).****************\n\r\n\r";
    bytes += printed_entry(1, "CALCUL", "0:CALCUL  .MO5", "ECOLE/CALCUL");
    bytes += printed_entry(2, "DICTEE", "2:DICTEE  .MO5", "ECOLE/DICTEE");
    bytes += printed_entry(3, "CARTES", "3:CARTES  .MO5", "ECOLE/CARTES");
    bytes += printed_entry(4, "CHANSONS", "4:CHANSONS.MO5", "ECOLE/CHANSONS");
    bytes += printed_entry(5, "DESSIN", "5:DESSIN  .MO5", "ECOLE/DESSIN");
    bytes += printed_entry(6, "NOUVEAU JEU", "3:JEU     .MO5", "JEUX/MO5");
    return bytes;
}

// L and the default name; remove entry 2; next page; add a label with refused answers on
// the way (an empty label, a directory with a blank, a drive letter, a TO7 file); leave.
const std::string kEditKeys =
    "l"
    "\r"
    "r2\r"
    "+"
    "a"
    "\r"
    "nouveau jeu\r"
    "jeux mo5\r"
    "jeux/mo5\r"
    "a:jeu.mo5\r"
    "jeu.to7\r"
    "3:jeu.mo5\r"
    "q";

struct Outcome {
    std::string file;
    std::vector<std::string> listing;
    ExitStatus status;
    std::string printout;
};

Outcome run_label_session(const std::string& save_keys) {
    ScopedTempDir dir;
    write_file("xmenu.mo5", initial_file().bytes);
    PtyOptions options = program();
    options.cwd = dir.path();
    options.args = {"--printer", "impression.prn"};
    Outcome outcome;
    {
        PtySession session(options);
        EXPECT_TRUE(wait_for_main_menu(session));
        EXPECT_TRUE(session.write(kEditKeys));
        EXPECT_TRUE(session.wait_until([&] {
            return session.screen().trimmed_row(10).find("Validation des modifications") == 0;
        })) << session.screen().dump();
        EXPECT_TRUE(session.write(save_keys));
        outcome.status = session.wait_exit();
    }
    outcome.file = read_file("xmenu.mo5");
    outcome.listing = directory_listing(".");
    if (file_exists("impression.prn")) outcome.printout = read_file("impression.prn");
    return outcome;
}

TEST(PtyLabelRun, EditedListIsSavedAndPrinted) {
    // O at the validation, a key for the message, O for the printout, Q at the menu.
    Outcome outcome = run_label_session("oxoq");
    EXPECT_TRUE(outcome.status.exited_with(0)) << outcome.status.describe();
    EXPECT_EQ(outcome.file, expected_file());
    EXPECT_EQ(outcome.listing, (std::vector<std::string>{"impression.prn", "xmenu.mo5"}));
    EXPECT_EQ(outcome.printout, expected_printout());
}

TEST(PtyLabelRun, NoAtTheValidationLeavesTheFileAsItWas) {
    Outcome outcome = run_label_session("nq");
    EXPECT_TRUE(outcome.status.exited_with(0)) << outcome.status.describe();
    EXPECT_EQ(outcome.file, initial_file().bytes);
    EXPECT_EQ(outcome.listing, std::vector<std::string>{"xmenu.mo5"});
}

}  // namespace
}  // namespace orbiconf::testing
