// Esc at every dialogue leaves the data as they were, and what each prompt's help says of
// its keys is what those keys do, through the whole program on the reference files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/harness.hpp"
#include "support/reference_run.hpp"
#include "support/reference_screens.hpp"
#include "support/same_screen.hpp"

namespace orbiconf::testing {
namespace {

ReferenceRun run_keys(const std::string& keys) {
    return run_on_reference_files(keys);
}

long beeps(const std::string& output) {
    return static_cast<long>(std::count(output.begin(), output.end(), '\a'));
}

const std::string kEsc = "\x1b";
const std::string kF1 = "\x1bOP";

// Each dialogue is left by Esc half-way through, then the file is saved: it holds exactly
// what a run without the dialogue saves.
TEST(DialogueEscape, LeavesTheDataAsTheyWere) {
    const std::string transcoding = kKeysToTranscodingPage;
    const struct {
        const char* name;
        std::string keys;     // up to Esc, included
        std::string without;  // the same run without the dialogue
        std::string save;     // the keys that save from where Esc leads
    } cases[] = {
        {"label form, label typed", "l\raNOUVEAU" + kEsc, "l\r", "qo"},
        {"label form, directory typed", "l\raNOUVEAU\rECOLE" + kEsc, "l\r", "qo"},
        {"label form, file typed", "l\raNOUVEAU\rECOLE\rJEU.M" + kEsc, "l\r", "qo"},
        {"label removal number", "l\rr1" + kEsc, "l\r", "qo"},
        {"signature form, file typed", "s\r++aJEU.MO5" + kEsc, "s\r++", "qo"},
        {"signature form, bytes typed", "s\r++aJEU.MO5\r12" + kEsc, "s\r++", "qo"},
        {"signature modification number", "s\r++m1" + kEsc, "s\r++", "qo"},
        {"signature modification file", "s\r++m1\rJEU.MO5" + kEsc, "s\r++", "qo"},
        {"signature removal number", "s\r++r1" + kEsc, "s\r++", "qo"},
        {"printer number", "pm" + kEsc, "p", "qo"},
        {"printer name typed", "pm0ooNOM" + kEsc, "p", "qo"},
        {"printer type changed", "pm0ooNOM\r " + kEsc, "p", "qo"},
        {"printer physical number changed", "pm0ooNOM\r\r\r " + kEsc, "p", "qo"},
        {"permutation, second number", "pp1" + kEsc, "p", "qo"},
        {"transcoding modification", transcoding + "m4142" + kEsc, transcoding, "qqo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReferenceRun left = run_keys(c.keys + c.save);
        const ReferenceRun plain = run_keys(c.without + c.save);
        EXPECT_EQ(left.menu_file, plain.menu_file);
        EXPECT_EQ(left.network_file, plain.network_file);
        EXPECT_EQ(left.printer_file, plain.printer_file);
        // The save was reached: the validation question was asked and answered.
        EXPECT_NE(left.output.find("Validation des modifications dans: "), std::string::npos);
    }
}

// Esc at the name dialogue brings the menu back with the name the dialogue had: Enter at the
// next one still takes the default.
TEST(DialogueEscape, NameDialogueKeepsItsName) {
    const ReferenceRun run = run_keys("lNEW.MO5" + kEsc + "l\r");
    VtermScreen screen(run.output);
    EXPECT_EQ(row_holding(screen, "CONFIGURATEUR DE XMENU.MO5"), 1) << screen.dump();
    EXPECT_GT(row_holding(screen, "CALCUL MENTAL"), 0) << screen.dump();
    EXPECT_EQ(run.output.find("NEW.MO5 "), std::string::npos);
}

// What the help of a prompt says, and what the keys it names do there.
TEST(PromptHelp, KeysDoWhatTheHelpSays) {
    const struct {
        const char* name;
        std::string reach;          // keys to the prompt
        const char* help_line;      // what its help says
        std::string keys;           // the keys that line names
        const char* shown;          // a text on the screen after them
        long more_beeps;            // beeps the keys add
        bool file_written = false;  // Ctrl+C then writes nothing more, but loses nothing
    } cases[] = {
        {"name dialogue", "l",
         "Entr\xC3\xA9"
         "e seule : garde XMENU.MO5",
         "\r", "CONFIGURATEUR DE XMENU.MO5", 0},
        {"network name dialogue", "s",
         "Entr\xC3\xA9"
         "e seule : garde OC3.DAT",
         "\r", "des disques MS/DOS", 0},
        {"return file, Q", "s\r+", "Q : garde ce qui est tap\xC3\xA9 et termine", "abq",
         "Validation des modifications dans:", 0},
        {"return file, bad disk", "s\r+", "d, le disque, 1 \xC3\xA0 9", "0:ab\r",
         "Fichier RETOUR au SYSTEME : 0:OCDOS", 1},
        {"label directory refused", "l\raLIB\r", "refus\xC3\xA9 : un bip, il est redemand", "\\X\r",
         "R\xC3\xA9pertoire :", 1},
        {"label file refused", "l\raLIB\r\r", "un bip, il est redemand", "JEU.DAT\r",
         "Fichier \xC3\xA0 charger :", 1},
        {"label removal, no number", "l\rr", "x puis Entr", "x\r", "2 libell\xC3\xA9(s)", 0},
        {"signature number, out of the page", "s\r++m", "Tout autre num\xC3\xA9ro", "9\r",
         "Num\xC3\xA9ro de la signature?:", 0},
        {"printout offer", "l\rqox",
         "(le fichier est d\xC3\xA9j\xC3\xA0 \xC3\xA9"
         "crit)",
         "", "sortir sur imprimante", 0, true},
        {"saved message", "l\rqo",
         "(le fichier est d\xC3\xA9j\xC3\xA0 \xC3\xA9"
         "crit)",
         "x", "sortir sur imprimante", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReferenceRun reached = run_keys(c.reach);
        VtermScreen help(run_keys(c.reach + kF1).output);
        EXPECT_GT(row_holding(help, c.help_line), 0) << help.dump();
        EXPECT_EQ(row_holding(help,
                              "sans rien \xC3\xA9"
                              "crire") > 0,
                  !c.file_written)
            << help.dump();
        const ReferenceRun pressed = run_keys(c.reach + c.keys);
        VtermScreen after(pressed.output);
        EXPECT_GT(row_holding(after, c.shown), 0) << after.dump();
        EXPECT_EQ(beeps(pressed.output), beeps(reached.output) + c.more_beeps);
    }
}

}  // namespace
}  // namespace orbiconf::testing
