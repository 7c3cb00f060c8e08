// A window smaller than 80 x 25 at start.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "pty/program.hpp"
#include "support/pty_session.hpp"

namespace orbiconf::testing {
namespace {

// One row short of the 25 the program needs; the columns stay as program() sets them.
PtyOptions small_window() {
    PtyOptions options = program();
    options.rows = 24;
    return options;
}

// The waiting message names the size the window has and the size it needs.
bool says_the_sizes(const VtermScreen& screen) {
    // Looks for the bare numbers anywhere on the screen, so the message can be reworded without
    // breaking the tests that wait on it.
    std::string text = screen.dump();
    return text.find("24") != std::string::npos && text.find("25") != std::string::npos &&
           text.find("80") != std::string::npos;
}

TEST(PtyWindowSize, WaitsForAWindowLargeEnoughThenStarts) {
    PtySession session(small_window());
    ASSERT_TRUE(session.wait_until([&] { return says_the_sizes(session.screen()); }))
        << session.screen().dump();
    // Searches the output received so far, not just the current screen, so a menu drawn and then
    // erased would still be found.
    EXPECT_EQ(session.output().find("ORBICLASSE"), std::string::npos)
        << "the menu was drawn in a window too small for it";

    session.resize(25, 80);
    EXPECT_TRUE(wait_for_main_menu(session));
    ASSERT_TRUE(session.write("q"));
    ExitStatus status = session.wait_exit();
    EXPECT_TRUE(status.exited_with(0)) << status.describe();
}

// A key typed blind must not act once the window grows: "p" would open the printer editor.
TEST(PtyWindowSize, KeysTypedDuringTheWaitAreDroppedWithABeep) {
    PtySession session(small_window());
    ASSERT_TRUE(session.wait_until([&] { return says_the_sizes(session.screen()); }))
        << session.screen().dump();
    // Marks where the answer to the keys begins, so that the message already drawn is left out of
    // the comparison below.
    const std::size_t shown = session.output().size();
    // Five bytes but two keys: p, then the Page Down sequence. One beep per key gives exactly two
    // bells; a sequence read byte by byte would beep more, or its first byte would count as Esc
    // and end the wait.
    ASSERT_TRUE(session.write("p\x1b[6~"));
    ASSERT_TRUE(session.wait_until([&] { return session.output().size() >= shown + 2; }));
    EXPECT_EQ(session.output().substr(shown), "\a\a");

    session.resize(25, 80);
    ASSERT_TRUE(wait_for_main_menu(session));
    // Leaves time for a p that was kept by mistake to open its editor; checked at once, the menu
    // could still be showing.
    session.pump_for(200ms);
    EXPECT_TRUE(shows_main_menu(session.screen()));
    ASSERT_TRUE(session.write("q"));
    ExitStatus status = session.wait_exit();
    EXPECT_TRUE(status.exited_with(0)) << status.describe();
}

TEST(PtyWindowSize, PipedKeysAreKeptForTheProgram) {
    PtyOptions options = small_window();
    options.input = InputKind::pipe;
    PtySession session(options);
    ASSERT_TRUE(session.write("q"));
    ASSERT_TRUE(session.wait_until([&] { return says_the_sizes(session.screen()); }))
        << session.screen().dump();
    // No key is written after this, so only the earlier q can end the program.
    session.resize(25, 80);
    // The q typed during the wait reaches the menu, which ends the program.
    ExitStatus status = session.wait_exit();
    EXPECT_TRUE(status.exited_with(0)) << status.describe();
}

TEST(PtyWindowSize, EscOrCtrlCDuringTheWaitLeavesWithoutStarting) {
    const struct {
        const char* name;
        const char* keys;
        int signal;  // 0: the program exits by itself
    } cases[] = {
        {"Esc", "\x1b", 0},
        {"Ctrl+C", "\x03", SIGINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession session(small_window());
        ASSERT_TRUE(session.wait_until([&] { return says_the_sizes(session.screen()); }))
            << session.screen().dump();
        ASSERT_TRUE(session.write(c.keys));
        ExitStatus status = session.wait_exit();
        // For Esc any exit code will do. Ctrl+C must end the program by the signal itself, which a
        // plain exit would not show.
        if (c.signal == 0) {
            EXPECT_EQ(status.kind, ExitStatus::Kind::exited) << status.describe();
        } else {
            EXPECT_TRUE(status.killed_by(c.signal)) << status.describe();
        }
        EXPECT_EQ(session.output().find("ORBICLASSE"), std::string::npos);
        // Read once the program has gone: whichever way it left, the terminal must be back to the
        // settings it had before the start.
        auto after = session.termios_now();
        ASSERT_TRUE(after.has_value());
        EXPECT_TRUE(same_terminal_settings(session.termios_before(), *after));
    }
}

}  // namespace
}  // namespace orbiconf::testing
