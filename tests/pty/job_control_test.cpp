// Ctrl+Z and fg, with the program started by a shell as a job of its own.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <optional>
#include <string>

#include "pty/program.hpp"
#include "support/pty_session.hpp"

namespace orbiconf::testing {
namespace {

// The program as the job of a small shell: its process group is then not orphaned, so the
// terminal's SIGTSTP stops it as it would under bash.
PtyOptions program_under_shell() {
    PtyOptions options = program();
    options.args = {options.binary};
    options.binary = ORBICONF_JOB_SHELL;
    return options;
}

// The state letter of the shell's only child in /proc ('T' when stopped).
std::optional<char> job_state(pid_t shell) {
    const std::string task = "/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell);
    std::ifstream children(task + "/children");
    pid_t job = 0;
    if (!(children >> job)) return std::nullopt;
    std::ifstream stat("/proc/" + std::to_string(job) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= line.size()) return std::nullopt;
    return line[name_end + 2];
}

// Every cell's text and reverse video, and the cursor: two screens compare whole.
std::string snapshot(const VtermScreen& screen) {
    std::string all;
    for (int row = 1; row <= 25; ++row) {
        all += screen.row(row) + "|";
        for (int column = 1; column <= 80; ++column) all += screen.reverse(row, column) ? 'R' : '.';
        all += "\n";
    }
    return all + std::to_string(screen.cursor_row()) + "," + std::to_string(screen.cursor_column());
}

TEST(PtyJobControl, CtrlZGivesTheTerminalBackAndFgBringsTheSameScreenBack) {
    PtySession session(program_under_shell());
    VtermScreen& screen = session.screen();
    ASSERT_TRUE(wait_for_main_menu(session));
    // In the name dialogue, two letters typed: the field is in reverse video.
    ASSERT_TRUE(session.write("sab"));
    ASSERT_TRUE(session.wait_until([&] { return screen.text(13, 19, 3) == "AB "; }))
        << screen.dump();
    const std::string before = snapshot(screen);
    const std::optional<termios> raw = session.termios_now();
    ASSERT_TRUE(raw.has_value());

    ASSERT_TRUE(session.write("\x1a"));
    ASSERT_TRUE(session.wait_until([&] { return screen.trimmed_row(2) == "[1]+  Stopped"; }))
        << screen.dump();
    // Stopped for real, with the user's settings and the user's (blank) screen back.
    EXPECT_EQ(job_state(session.pid()), 'T');
    const std::optional<termios> stopped = session.termios_now();
    ASSERT_TRUE(stopped.has_value());
    EXPECT_TRUE(same_terminal_settings(session.termios_before(), *stopped));
    for (int row : {1, 4, 13, 20}) EXPECT_EQ(screen.trimmed_row(row), "") << row;

    ASSERT_TRUE(session.write("fg\r"));
    EXPECT_TRUE(session.wait_until([&] { return snapshot(screen) == before; }))
        << "before:\n"
        << before << "\nafter fg:\n"
        << snapshot(screen);
    const std::optional<termios> resumed = session.termios_now();
    ASSERT_TRUE(resumed.has_value());
    EXPECT_TRUE(same_terminal_settings(*raw, *resumed));

    // The dialogue goes on where it was: the next letter joins the name in the field.
    ASSERT_TRUE(session.write("c"));
    EXPECT_TRUE(session.wait_until([&] {
        return screen.text(13, 19, 4) == "ABC " && screen.reverse_span(13, 19, 34);
    })) << screen.dump();
    ASSERT_TRUE(session.write("\x03"));
    ExitStatus status = session.wait_exit();
    EXPECT_TRUE(status.exited_with(128 + SIGINT)) << status.describe();
    const std::optional<termios> after = session.termios_now();
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(same_terminal_settings(session.termios_before(), *after));
    EXPECT_EQ(session.error_output(), "");
}

}  // namespace
}  // namespace orbiconf::testing
