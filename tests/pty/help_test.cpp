// F1 on the real binary in a pseudo-terminal: the help over the screen, then the screen back
// cell for cell, and the key that closed the help never delivered.
#include <gtest/gtest.h>

#include <string>

#include "pty/program.hpp"
#include "support/harness.hpp"
#include "support/pty_session.hpp"
#include "support/reference_screens.hpp"
#include "support/same_screen.hpp"

namespace orbiconf::testing {
namespace {

TEST(PtyHelp, F1ShowsTheKeysAndTheScreenComesBackCellForCell) {
    const struct {
        const char* name;
        const char* reach;      // keys from the menu
        const char* help_text;  // a line of that screen's help
    } cases[] = {
        {"main menu", "", "Q : quitte le programme"},
        {"label list", "l\r", "A : ajoute un libell\xc3\xa9"},
        // Reverse video is on while a name is typed.
        {"name dialogue, a letter typed", "lX",
         "Retour arri\xc3\xa8re ou fl\xc3\xa8"
         "che gauche"},
        {"network page, return file", "s\r+",
         "Q : garde ce qui est tap\xc3\xa9 et termine toute la configuration"},
        {"network page, printer field", "s\r+\x1b[B", "+ ou Page suiv. : liste des signatures"},
        {"printer list", "p", "P : permute deux imprimantes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        write_file("xmenu.mo5", reference_menu_file());
        write_file("oc3.dat", reference_network_file());
        write_file("printer.sys", reference_printer_file());
        PtyOptions options = program();
        options.cwd = dir.path();
        PtySession session(options);
        ASSERT_TRUE(wait_for_main_menu(session));
        // The screen once the program waits for the next key: all of the keys read.
        const auto read_before = session.bytes_read();
        ASSERT_TRUE(read_before.has_value());
        ASSERT_TRUE(session.write(c.reach));
        ASSERT_TRUE(session.wait_until([&] {
            auto read = session.bytes_read();
            return read && *read >= *read_before + std::string(c.reach).size();
        }));
        session.pump_for(150ms);
        VtermScreen before(session.output());

        ASSERT_TRUE(session.write("\x1bOP"));
        ASSERT_TRUE(session.wait_until([&] {
            return row_holding(session.screen(), "Une touche pour revenir") > 0;
        })) << session.screen().dump();
        EXPECT_GT(row_holding(session.screen(), c.help_text), 0) << session.screen().dump();
        EXPECT_GT(row_holding(session.screen(), "Ctrl+L : redessine"), 0);
        EXPECT_FALSE(same_screen(before, session.screen()));

        // Q closes the help and is not delivered: the screen is as it was, and the program
        // still runs.
        ASSERT_TRUE(session.write("q"));
        ASSERT_TRUE(session.wait_until([&] { return bool(same_screen(before, session.screen())); }))
            << same_screen(before, session.screen()).message();
        session.pump_for(150ms);
        EXPECT_TRUE(same_screen(before, session.screen()));
        EXPECT_EQ(session.wait_exit(0ms).kind, ExitStatus::Kind::running);
    }
}

}  // namespace
}  // namespace orbiconf::testing
