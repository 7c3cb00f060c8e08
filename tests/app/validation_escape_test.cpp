// Esc at the validation question takes it back: the screen where Q was typed comes back
// with every change kept, and a second Q then O saves them all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_menu.hpp"
#include "support/harness.hpp"
#include "support/reference_screens.hpp"
#include "support/same_screen.hpp"

namespace orbiconf::testing {
namespace {

struct Files {
    std::string printer, menu, network;
};

struct ProgramRun {
    std::string output;
    Files files;
};

// The program from its menu on the reference files, fed the keys in order, with a pause
// after each piece so that a lone Esc is one key.
ProgramRun run_pieces(const std::vector<std::string>& pieces) {
    ScopedTempDir dir;
    write_file("printer.sys", reference_printer_file());
    write_file("xmenu.mo5", reference_menu_file());
    write_file("oc3.dat", reference_network_file());
    Harness h;
    for (const std::string& piece : pieces) h.terminal.keys(piece).pause(150);
    h.run([&] { app::run_main_loop(*h.session); });
    h.console.flush();
    return {h.terminal.output(),
            {read_file("printer.sys"), read_file("xmenu.mo5"), read_file("oc3.dat")}};
}

struct Case {
    const char* editor;
    std::string change;  // from the menu to a screen with a change made on it
    std::string save;    // O and what follows the save, back to the menu
};

const Case kCases[] = {
    // Printers 0 and 3 exchanged, on the printer list.
    {"P", "pP03O", "O N"},
    // The first label removed, on the label list.
    {"L", "l\rR1\r", "O N"},
    // Printer 0 of the network page set to "non", Q typed on that field.
    {"S", "s\r+\x1b[B\x1b[C", "O "},
    // A signature added, Q typed on the signature list.
    {"S, signature list", "s\r++AJEU.MO5\r" + std::string(64, '1'), "O "},
};

TEST(ValidationEscape, EscGoesBackToTheScreenOfQWithTheChangesKept) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.editor);
        const ProgramRun changed = run_pieces({c.change});
        const ProgramRun back = run_pieces({c.change, "Q", "\x1b"});
        // The screen of the Q as it was, with nothing beeped.
        EXPECT_TRUE(same_screen(VtermScreen(changed.output), VtermScreen(back.output)));
        EXPECT_EQ(back.output.find('\a'), std::string::npos);
        EXPECT_EQ(back.files.printer, reference_printer_file());
        EXPECT_EQ(back.files.menu, reference_menu_file());
        EXPECT_EQ(back.files.network, reference_network_file());

        // Then saved whole: the same bytes as a save without the detour, and a changed file.
        const ProgramRun direct = run_pieces({c.change, "Q" + c.save + "Q"});
        const ProgramRun detour = run_pieces({c.change, "Q", "\x1b", "Q" + c.save + "Q"});
        EXPECT_EQ(detour.files.printer, direct.files.printer);
        EXPECT_EQ(detour.files.menu, direct.files.menu);
        EXPECT_EQ(detour.files.network, direct.files.network);
        const bool something_saved = direct.files.printer != reference_printer_file() ||
                                     direct.files.menu != reference_menu_file() ||
                                     direct.files.network != reference_network_file();
        EXPECT_TRUE(something_saved);
        EXPECT_NE(detour.output.find("mis à jour"), std::string::npos);
    }
}

}  // namespace
}  // namespace orbiconf::testing
