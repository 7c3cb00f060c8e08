// Special keys in a text field, and a window that shrinks while the program runs, on the
// real binary in a pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pty/program.hpp"
#include "support/harness.hpp"
#include "support/printer_fixtures.hpp"
#include "support/pty_session.hpp"
#include "support/same_screen.hpp"

namespace orbiconf::testing {
namespace {

const char kListCommands[] = "[Q]uitter,[P]ermuter,[M]odifier";

std::string initial_file() {
    return four_printers().bytes;
}

TEST(PtyKeyboard, SpecialKeysInAPrinterNameBeepAndStoreNothing) {
    ScopedTempDir dir;
    write_file("printer.sys", initial_file());
    PtyOptions options = program();
    options.cwd = dir.path();
    PtySession session(options);
    ASSERT_TRUE(wait_for_main_menu(session));
    // Printer 1 renamed: "la", then Right, Down, End, Home, Del, PgDn and a window title the
    // terminal sends, then "ser".
    ASSERT_TRUE(session.write("pm1oo"));
    ASSERT_TRUE(session.wait_until([&] { return session.screen().cursor_row() == 7; }));
    const std::size_t before = session.output().size();
    ASSERT_TRUE(
        session.write("la\x1b[C\x1b[B\x1b[F\x1b[H\x1b[3~\x1b[6~"
                      "s\x1b]0;t\x07"
                      "er\r"));
    ASSERT_TRUE(session.wait_until([&] { return session.screen().cursor_row() == 9; }));
    const std::string typed = session.output().substr(before);
    EXPECT_EQ(std::count(typed.begin(), typed.end(), '\a'), 6);
    EXPECT_EQ(session.screen().text(7, 11, 7), " LASER ");  // letters come folded
    ASSERT_TRUE(
        session.write("\r\r\ro"
                      "qoxn"
                      "q"));
    EXPECT_TRUE(session.wait_exit().exited_with(0));

    PrinterImage expected;
    expected.bytes = initial_file();
    expected.at(27, {'L', 'A', 'S', 'E', 'R', 0});  // record 1, name proper from byte 5
    EXPECT_EQ(read_file("printer.sys"), expected.bytes);
}

// The whole message, up to its last word; while the program runs it does not offer Esc to
// leave.
bool says_too_small(const VtermScreen& screen) {
    const std::string text = screen.dump();
    return text.find("orbiconf a besoin d'au moins 80 colonnes") != std::string::npos &&
           text.find("Agrandissez la fenêtre.") != std::string::npos &&
           text.find("chap pour quitter") == std::string::npos;
}

TEST(PtyWindow, ShrunkWhileRunningItWaitsDropsTheKeysAndRepaints) {
    ScopedTempDir dir;
    write_file("printer.sys", initial_file());
    PtyOptions options = program();
    options.cwd = dir.path();
    PtySession session(options);
    ASSERT_TRUE(wait_for_main_menu(session));
    ASSERT_TRUE(session.write("p"));
    ASSERT_TRUE(
        session.wait_until([&] { return session.screen().trimmed_row(23) == kListCommands; }));
    VtermScreen list(session.output());

    session.resize(24, 80);
    ASSERT_TRUE(session.wait_until([&] { return says_too_small(session.screen()); }))
        << session.screen().dump();
    const std::size_t shown = session.output().size();
    // Keys typed now, Ctrl+L among them, are read and dropped, a beep each: the user cannot
    // see what they would do. Nothing is drawn.
    ASSERT_TRUE(session.write("m\x0c"));
    ASSERT_TRUE(session.wait_until([&] { return session.output().size() >= shown + 2; }));
    session.pump_for(200ms);
    EXPECT_EQ(session.output().substr(shown), "\a\a");

    session.resize(25, 80);
    // The list comes back exactly as it was, and the M typed blind did nothing.
    ASSERT_TRUE(session.wait_until([&] { return same_screen(list, session.screen()); }))
        << same_screen(list, session.screen()).message();
    session.pump_for(200ms);
    EXPECT_TRUE(same_screen(list, session.screen()));
    ASSERT_TRUE(
        session.write("qn"
                      "q"));
    EXPECT_TRUE(session.wait_exit().exited_with(0));
    EXPECT_EQ(read_file("printer.sys"), initial_file());
}

}  // namespace
}  // namespace orbiconf::testing
