// The return file's F1 box says what Enter, the down arrow, + and Page suiv. do there, each
// once; each line is checked against what the key does.
#include <gtest/gtest.h>

#include <string>

#include "app/main_menu.hpp"
#include "support/harness.hpp"
#include "support/reference_screens.hpp"
#include "support/same_screen.hpp"

namespace orbiconf::testing {
namespace {

// The network page's return file, reached from the menu past the disk page.
const std::string kReach = "s\r+";

std::string run_keys(const std::string& keys) {
    ScopedTempDir dir;
    write_file("oc3.dat", reference_network_file());
    Harness h;
    h.terminal.keys(kReach).pause(150).keys(keys);
    h.run([&] { app::run_main_loop(*h.session); });
    h.console.flush();
    return h.terminal.output();
}

int rows_holding(const VtermScreen& screen, const std::string& text) {
    int count = 0;
    for (int row = 1; row <= 25; ++row) {
        if (screen.row(row).find(text) != std::string::npos) ++count;
    }
    return count;
}

TEST(ReturnFileHelp, EachKeyIsSaidOnceAsItBehaves) {
    const VtermScreen box(run_keys("\x1bOP"));
    const struct {
        const char* key_name;
        std::string key;
        const char* line;  // the box's line for the key
        std::function<void(const VtermScreen&)> check;
    } cases[] = {
        {"Entrée", "\r", "Entrée : garde ce qui est tapé, la saisie reprend dans ce champ",
         [](const VtermScreen& s) {
             EXPECT_EQ(s.text(3, 29, 4), "0:AB");
             EXPECT_EQ(s.cursor_row(), 3);
             EXPECT_EQ(s.cursor_column(), 29);
         }},
        {"down", "\x1b[B", "Flèche bas : garde ce qui est tapé, passe au champ suivant",
         [](const VtermScreen& s) {
             EXPECT_EQ(s.text(3, 29, 4), "0:AB");
             EXPECT_EQ(s.cursor_row(), 5);
         }},
        {"+", "+", "+ ou Page suiv. : garde ce qui est tapé, liste des signatures",
         [](const VtermScreen& s) {
             EXPECT_GT(row_holding(s, "MODIFICATION DES SIGNATURES"), 0) << s.dump();
         }},
        {"Page suiv.", "\x1b[6~", "+ ou Page suiv. : garde ce qui est tapé, liste des signatures",
         [](const VtermScreen& s) {
             EXPECT_GT(row_holding(s, "MODIFICATION DES SIGNATURES"), 0) << s.dump();
         }},
        {"Q", "Q", "Q : garde ce qui est tapé et termine toute la configuration",
         [](const VtermScreen& s) {
             EXPECT_GT(row_holding(s, "Validation des modifications dans: "), 0) << s.dump();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key_name);
        EXPECT_EQ(rows_holding(box, c.line), 1) << box.dump();
        c.check(VtermScreen(run_keys("AB" + c.key)));
    }
    // Said once, and nowhere refused.
    EXPECT_EQ(rows_holding(box, "Page suiv."), 1) << box.dump();
    EXPECT_EQ(rows_holding(box, "Entrée"), 2) << box.dump();  // its line and "Entrée seule"
    EXPECT_EQ(rows_holding(box, "Flèche bas"), 1) << box.dump();
}

}  // namespace
}  // namespace orbiconf::testing
