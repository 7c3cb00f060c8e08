// Each one-key question has a help of its own on F1, which says what O and what N lead to;
// each box is checked here against what O and N then do.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/main_menu.hpp"
#include "support/harness.hpp"
#include "support/reference_screens.hpp"
#include "support/same_screen.hpp"

namespace orbiconf::testing {
namespace {

const std::string kF1 = "\x1bOP";

// What a run from the menu left: the screen and the files.
struct Outcome {
    std::string screen_bytes;
    std::string printer, menu, created;
    bool created_exists = false;
};

// Another program's change to PRINTER.SYS, made while the editor has it loaded.
std::string their_printer_file() {
    std::string bytes = reference_printer_file();
    bytes[2] = static_cast<char>(bytes[2] ^ 0x20);
    return bytes;
}

struct Question {
    const char* name;
    const char* text;      // the question as the screen shows it
    std::string reach;     // from the menu up to the question (before the change on disk)
    bool changed_on_disk;  // PRINTER.SYS rewritten by another program after reach
    std::string last;      // the keys after that change, up to the question
    const char* yes_says;  // the box's lines about O and N
    const char* no_says;
    std::string after_yes;  // keys after O, after N
    std::string after_no;
    std::function<void(const Outcome&, const VtermScreen&)> check_yes;
    std::function<void(const Outcome&, const VtermScreen&)> check_no;
};

Outcome run_from_menu(const Question& q, const std::string& answer) {
    ScopedTempDir dir;
    write_file("printer.sys", reference_printer_file());
    write_file("xmenu.mo5", reference_menu_file());
    write_file("oc3.dat", reference_network_file());
    Harness h;
    h.terminal.keys(q.reach);
    if (q.changed_on_disk)
        h.terminal.action([] { write_file("printer.sys", their_printer_file()); });
    h.terminal.keys(q.last).pause(150).keys(answer);
    h.run([&] { app::run_main_loop(*h.session); });
    h.console.flush();
    Outcome outcome;
    outcome.screen_bytes = h.terminal.output();
    outcome.printer = read_file("printer.sys");
    outcome.menu = read_file("xmenu.mo5");
    outcome.created_exists = file_exists("NEW.MO5");
    if (outcome.created_exists) outcome.created = read_file("NEW.MO5");
    return outcome;
}

bool on_printer_list(const VtermScreen& screen) {
    return screen.trimmed_row(23).rfind("[Q]uitter,[P]ermuter,[M]odifier", 0) == 0 &&
           row_holding(screen, "CONFIGURATEUR DE PRINTER.SYS") == 1;
}

// The printer list's Q, the validation question's O, the key after "mis à jour", N to the
// printout, Q at the menu.
const std::string kSaveAndQuit = "QO NQ";

const Question kQuestions[] = {
    {"permutation", "Validation (O/N) ?", "pP03", false, "",
     "O : échange les deux imprimantes choisies", "N : revient à la liste, rien n'est changé",
     "O" + kSaveAndQuit, "N" + kSaveAndQuit,
     [](const Outcome& o, const VtermScreen&) {
         EXPECT_NE(o.printer, reference_printer_file()) << "the printers were not exchanged";
     },
     [](const Outcome& o, const VtermScreen&) { EXPECT_EQ(o.printer, reference_printer_file()); }},
    {"printer number", "Validation (O/N) ?", "pM0", false, "",
     "O : montre l'imprimante choisie et demande s'il faut la modifier",
     "N : revient à la liste, rien n'est changé", "O", "N",
     [](const Outcome&, const VtermScreen& s) {
         EXPECT_EQ(s.trimmed_row(20), "Voulez-vous modifier (O/N) ?") << s.dump();
         EXPECT_GT(row_holding(s, "MODIFICATION IMPRIMANTE"), 0) << s.dump();
     },
     [](const Outcome&, const VtermScreen& s) { EXPECT_TRUE(on_printer_list(s)) << s.dump(); }},
    {"modify", "Voulez-vous modifier (O/N) ?", "pM0O", false, "",
     "O : modifie l'imprimante affichée : son nom, son type, IBM et son",
     "N : revient à la liste, rien n'est changé", "O", "N",
     [](const Outcome&, const VtermScreen& s) {
         // The name field waits for its text.
         EXPECT_EQ(s.cursor_row(), 7) << s.dump();
         EXPECT_GT(row_holding(s, "MODIFICATION IMPRIMANTE"), 0) << s.dump();
     },
     [](const Outcome&, const VtermScreen& s) { EXPECT_TRUE(on_printer_list(s)) << s.dump(); }},
    {"validate", "Voulez-vous valider (O/N) ?", "pM0OOZZ\r\r\r\r", false, "",
     "O : garde les valeurs choisies ; une imprimante qui n'est pas IBM",
     "N : abandonne la modification : l'imprimante reste comme avant,",
     // Q leaves the transcoding table of a printer that is not IBM.
     "OQ" + kSaveAndQuit, "N" + kSaveAndQuit,
     [](const Outcome& o, const VtermScreen&) {
         EXPECT_NE(o.printer.find("ZZ"), std::string::npos) << "the new name was not kept";
     },
     [](const Outcome& o, const VtermScreen&) { EXPECT_EQ(o.printer, reference_printer_file()); }},
    {"creation", "Fichier inexistant voulez-vous le créer (O/N) ?", "lNEW.MO5\r", false, "",
     "O : écrit le nouveau fichier tout de suite, copie de XMENU.MO5,",
     "N : rien n'est créé, retour au menu", "O", "N",
     [](const Outcome& o, const VtermScreen& s) {
         // Written at once: the input ends in the label list, before any save.
         EXPECT_TRUE(o.created_exists);
         EXPECT_EQ(o.created.size(), reference_menu_file().size());
         EXPECT_GT(row_holding(s, "CONFIGURATEUR DE NEW.MO5"), 0) << s.dump();
     },
     [](const Outcome& o, const VtermScreen& s) {
         EXPECT_FALSE(o.created_exists);
         EXPECT_EQ(row_holding(s, "CONFIGURATION DU ORBICLASSE"), 1) << s.dump();
     }},
    {"changed on disk", "Fichier modifié depuis sa lecture, le remplacer (O/N) ?", "pP03OQ", true,
     "O", "O : le remplace par ce qui a été modifié ici ; ce que l'autre",
     "N : n'écrit rien des modifications faites ici, qui sont abandonnées :", "O N", "N",
     [](const Outcome& o, const VtermScreen&) {
         EXPECT_NE(o.printer, their_printer_file());
         EXPECT_NE(o.printer, reference_printer_file());
     },
     [](const Outcome& o, const VtermScreen& s) {
         EXPECT_EQ(o.printer, their_printer_file());
         EXPECT_EQ(s.trimmed_row(10), "PRINTER.SYS : rien n'a été écrit") << s.dump();
     }},
};

TEST(OneKeyQuestions, EachBoxSaysWhatOAndNLeadToAndTheyDoIt) {
    for (const Question& q : kQuestions) {
        SCOPED_TRACE(q.name);
        {
            const Outcome asked = run_from_menu(q, "");
            const VtermScreen shown(asked.screen_bytes);
            EXPECT_GT(row_holding(shown, q.text), 0) << "the question is not asked\n"
                                                     << shown.dump();
        }
        const Outcome helped = run_from_menu(q, kF1);
        const VtermScreen box(helped.screen_bytes);
        EXPECT_GT(row_holding(box, q.yes_says), 0) << box.dump();
        EXPECT_GT(row_holding(box, q.no_says), 0) << box.dump();
        EXPECT_GT(row_holding(box, "Échap compris : un bip, la question attend O ou N"), 0);
        EXPECT_EQ(row_holding(box, "O : oui"), 0) << "the generic box\n" << box.dump();

        // The key that closes the box is not taken as the answer.
        const Outcome yes = run_from_menu(q, kF1 + "N" + q.after_yes);
        q.check_yes(yes, VtermScreen(yes.screen_bytes));
        const Outcome no = run_from_menu(q, q.after_no);
        q.check_no(no, VtermScreen(no.screen_bytes));
    }
}

}  // namespace
}  // namespace orbiconf::testing
